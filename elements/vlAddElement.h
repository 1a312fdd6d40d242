#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPointer>

#include <memory>

namespace Ui {
class vlAddElementClass;
}
class QListWidgetItem;
class vlElementIcons;
class vlUpdate;

// The sticker library: the element types (folders of "Elements") in a drop-down,
// the pictures of the chosen type as icons, import of own pictures into the
// type, and Update, which fetches new stickers from the update server into a
// type named after the day. A double-click (or OK) hands the picture's path
// out through sig_addElement and hides the dialog.
//
// The editor makes it once, with its view as parent, keeps it and calls
// showOver(view) on each request; the dialog keeps its type and list between
// showings and reads the types again only after an update.
class vlAddElement : public QDialog
{
    Q_OBJECT
public:
    explicit vlAddElement(QWidget *parent = nullptr);
    ~vlAddElement() override;

    // Shows the dialog without modality, centred over `view`, 50 pixels below its top.
    void showOver(QWidget *view);

    // Copies picture files into the current type (an existing name is left as
    // it is) and lists the copies; what Import does with the chosen files.
    void importFiles(const QStringList &files);
    static QString importFilter();

    static QString elementsFolder() { return QStringLiteral("Elements"); }
    QString currentType() const;
    // Icons still being decoded for the current list.
    int pendingIcons() const { return int(m_waiting.size()); }

signals:
    void sig_addElement(const QString &path);
    // The update started by Update has ended (accepted or not) and the list is read again.
    void sig_updateFinished(bool accepted);

public slots:
    void slot_currentIndexChanged(int index);
    void slot_pressedItem(QListWidgetItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Wired to the picture buttons' Clicked(), never to the keyboard-driven clicked().
    void on_btnImport_clicked();
    void on_btnUpdate_clicked();
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

    // Finishes or undoes updates of the type folders that a crash cut short.
    void recoverUpdates();
    void loadTypes(const QString &select = QString());
    QListWidgetItem *makeItem(const QString &path);
    void slot_icon(const QString &path, const QImage &image);
    void slot_updateFinished(int result);

    std::unique_ptr<Ui::vlAddElementClass> m_ui;
    vlElementIcons *m_icons = nullptr;
    QIcon m_placeholder;
    QHash<QString, QListWidgetItem *> m_waiting; // path -> item without its icon yet
    QPointer<vlUpdate> m_update;
    QString m_updateType;
};
