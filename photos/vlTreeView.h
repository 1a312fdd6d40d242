#pragma once

#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

// The folder tree of the selection dialog over the local file system, from
// where photos are: the home folder (opened), the desktop's user folders
// (Pictures, Desktop, Downloads), removable media mounted under /media or
// /run/media (kept up to date as they come and go), the file system's root,
// and the folder confirmed last in the dialog. The folder that becomes
// current (click or arrow keys) is listed. Folders read their sub-folders only when first expanded; until
// then a placeholder child gives folders with sub-folders an expander.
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
    QStandardItem *homeItem() const { return m_homeItem; }
    QStandardItem *fileSystemItem() const { return m_fileSystemItem; }
    QStandardItem *recentItem() const { return m_recentItem; }

    // Mount points of removable media (cameras, cards), by path.
    static QStringList removableMedia();

    // Start-up selection: makes the recent folder current, which lists it.
    void selectRecentFolder();

signals:
    void sig_selectFolder(QString url);

public slots:
    void expandNode(const QModelIndex &index);
    // An entry made current: emits sig_selectFolder with its folder path (empty
    // for an entry without one).
    void activated(const QModelIndex &index);

private:
    QStandardItem *makeFolderItem(const QString &path, const QString &text, const QIcon &icon) const;
    static bool hasSubFolders(const QString &path);
    void showMedia();

    QStandardItemModel *m_model;
    QStandardItem *m_homeItem = nullptr;
    QStandardItem *m_fileSystemItem = nullptr;
    QList<QStandardItem *> m_mediaItems;
    QFileSystemWatcher m_mediaWatcher;
    QStandardItem *m_recentItem = nullptr;
    QFileIconProvider iconProvider;
};
