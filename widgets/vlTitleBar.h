#pragma once

#include "widgets/vlWindowDrag.h"

#include <QColor>
#include <QWidget>

class vlPushButton;

// The 30-pixel title strip on top of every frameless dialog: draws the title,
// offers minimize, maximize/restore and close buttons, and moves the dialog
// when dragged.
class vlTitleBar : public QWidget
{
    Q_OBJECT
public:
    enum Button { Minimize = 1, Maximize = 2, Close = 4 };

    // `parent` is the window the bar acts on.
    explicit vlTitleBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // Bit 1: minimize, 2: maximize/restore, 4: close. A clear bit hides the button.
    void setButtons(int flags);
    void setBackground(const QColor &color);
    QColor background() const { return m_background; }

    vlPushButton *minButton() const { return m_min; }
    vlPushButton *maxButton() const { return m_max; }
    vlPushButton *closeButton() const { return m_close; }
    bool isMaximizedState() const { return maximizedState; }

signals:
    void Closed();

public slots:
    void slot_closed();
    void showSmall();
    void showMaxRestore();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *window;
    vlPushButton *m_min;
    vlPushButton *m_max;
    vlPushButton *m_close;
    bool maximizedState = false;
    vlWindowDrag m_drag;
    QString m_title;
    QColor m_background;
};
