#pragma once

#include "photos/vlViewMode.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class vlFileNode;
class vlPushButton;

// The face of one photo in a photo list: paints the thumbnail, the tick, the
// upload marks and the transfer progress, shows the photo's name and carries
// the edit, information and remove buttons. One layout per view mode of the
// list (vlViewMode). While an upload runs (the list tells it) its buttons,
// tick and edits are off.
class vlFileNodeUI : public QWidget
{
    Q_OBJECT
public:
    // The ways of looking at the photo a user can ask for here.
    enum class View { Info, FullScreen };
    Q_ENUM(View)

    explicit vlFileNodeUI(vlFileNode *node, QWidget *parent = nullptr);
    ~vlFileNodeUI() override;

    vlFileNode *node() const { return m_node; }
    vlViewMode viewMode() const { return m_viewMode; }
    bool isHovered() const { return m_hovered; }

    // Installs the layout of a view mode (only repaints when it is installed already).
    void setViewMode(vlViewMode mode);
    void setUploading(bool uploading);
    // Bytes of the running transfer sent so far and in total; repaints.
    void setProgress(qint64 done, qint64 total);
    qint64 progressDone() const { return m_done; }
    qint64 progressTotal() const { return m_total; }

    vlPushButton *removeButton() const { return m_removeButton; }
    vlPushButton *editButton() const { return m_editButton; }
    vlPushButton *infoButton() const { return m_infoButton; }
    // Opens the full-screen view; shown with the other buttons on hover in the
    // icon modes, never in a list with check boxes.
    vlPushButton *fullScreenButton() const { return m_fullScreenButton; }
    QLineEdit *nameEdit() const { return m_nameEdit; }

signals:
    // false: edit the photo, true: remove it.
    void sig_editItem(bool remove);
    // In a list with check boxes: the new checked state and the photo's file size.
    void sig_checkItem(bool checked, qint64 fileSize);
    // The user asks to look at the photo; whoever shows it answers.
    void sig_viewItem(vlFileNodeUI::View view);

public slots:
    void slot_edit();
    void slot_remove();
    // Asks for the photo information; nothing during an upload.
    void slot_info();
    // Asks for the photo on the whole screen; nothing during an upload.
    void slot_fullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasCheckBox() const;
    bool isIconMode() const;
    bool wasUploadedBefore() const;
    void selectItem();
    void setButtonsVisible(bool visible);
    void paintListMode(QPainter &painter);
    void paintIconMode(QPainter &painter);
    void showName();
    void drawThumbnail(QPainter &painter, const QImage &thumbnail, const QRect &place) const;

    vlFileNode *m_node;
    qint64 m_done = 0;
    qint64 m_total = 1;
    vlPushButton *m_removeButton;
    vlPushButton *m_editButton;
    vlPushButton *m_infoButton;
    vlPushButton *m_fullScreenButton;
    QLabel *m_spacer;
    QLineEdit *m_nameEdit;
    QString m_name; // the whole name; the field shows it elided in the middle
    QHBoxLayout *m_buttonRow;
    vlViewMode m_viewMode = vlViewMode::SmallIcons;
    bool m_hasLayout = false;
    bool m_uploading = false;
    bool m_hovered = false;
    // The mark for removal before the last press: a double click puts it back.
    bool m_markBeforePress = false;
};
