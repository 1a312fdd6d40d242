#pragma once

#include <QFileIconProvider>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

// The folder tree of the selection dialog over the local file system. Its
// root is the user's Desktop folder (the home folder when there is none),
// holding the home folder, the file system's root and the Desktop's own
// folders; the folder confirmed last in the dialog is a second top-level
// entry. Folders read their sub-folders only when first expanded; until then a
// placeholder child gives folders with sub-folders an expander.
class vlTreeView : public QTreeView
{
    Q_OBJECT
public:
    // Data role holding an entry's absolute folder path.
    static constexpr int PathRole = Qt::UserRole + 1;
    // The path role value of the placeholder child of an unread folder.
    static QString placeholder() { return QStringLiteral("DUMMY"); }

    explicit vlTreeView(QWidget *parent = nullptr);

    QStandardItemModel *itemModel() const { return m_model; }
    QStandardItem *desktopItem() const { return m_desktopItem; }
    QStandardItem *recentItem() const { return m_recentItem; }

    // The folder the tree starts at: Desktop, or home when there is no Desktop folder.
    static QString desktopFolder();

    // Start-up selection: makes the recent folder current and reports it as a press.
    void selectRecentFolder();

signals:
    void sig_selectFolder(QString url);

public slots:
    void expandNode(const QModelIndex &index);
    // A press on an entry: emits sig_selectFolder with its folder path (empty
    // for an entry without one).
    void activated(const QModelIndex &index);

private:
    QStandardItem *makeFolderItem(const QString &path, const QString &text, const QIcon &icon) const;
    static bool hasSubFolders(const QString &path);

    QStandardItemModel *m_model;
    QStandardItem *m_desktopItem = nullptr;
    QStandardItem *m_recentItem = nullptr;
    QFileIconProvider iconProvider;
};
