/*
 * Builds the folder tree's model, where every entry except the recent one holds its absolute
 * folder path under PathRole. The constructor lays out the roots in order: home, user folders,
 * mounted media, file system, then the recent folder. showMedia later rebuilds only the media rows
 * whenever a watched mount folder changes. Sub-folders are read on first expansion, replacing a
 * placeholder child. A folder made current reaches the dialog as sig_selectFolder through
 * activated.
 */
#include "photos/vlTreeView.h"

#include "app/vlIniParser.h"

#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// Sub-folders as a file manager lists them: hidden ones left out, by name.
constexpr QDir::Filters kFolderFilter = QDir::Dirs | QDir::NoDotAndDotDot;

} // namespace

vlTreeView::vlTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QStandardItemModel(this))
{
    header()->hide();
    m_model->setColumnCount(1);
    // setModel replaces the view's selection model, so the currentChanged connection below must
    // come after it to reach the one in use.
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Connected before expand() further down, so the home folder's sub-folders are already read
    // when the tree first shows.
    connect(this, &QTreeView::expanded, this, &vlTreeView::expandNode);
    // A click or the arrow keys: the folder that becomes current is listed.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) { activated(index); });

    // Where a newcomer's photos are: the home folder with its own folders,
    // the desktop's user folders (Pictures first), cameras and cards as they
    // are mounted, then the whole file system.
    const QString home = QDir::homePath();
    m_homeItem = makeFolderItem(home, QDir(home).dirName(), iconProvider.icon(QFileIconProvider::Computer));
    m_model->appendRow(m_homeItem);
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DesktopLocation,
                                QStandardPaths::DownloadLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // A location that is empty, missing or the home folder itself is skipped, so home never
        // appears twice.
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || QDir(folder) == QDir(home))
            continue;
        // The folder's own name is the one the desktop gave it in the user's language.
        m_model->appendRow(
            makeFolderItem(folder, QDir(folder).dirName(), iconProvider.icon(QFileInfo(folder))));
    }
    m_fileSystemItem
        = makeFolderItem(QDir::rootPath(), tr("File System"), iconProvider.icon(QFileIconProvider::Drive));
    m_model->appendRow(m_fileSystemItem);
    expand(m_homeItem->index());

    // Mount points of removable media come and go in these folders.
    const QString user = QDir(home).dirName();
    for (const QString &folder :
         {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user, QStringLiteral("/media")}) {
        if (QFileInfo(folder).isDir())
            m_mediaWatcher.addPath(folder);
    }
    connect(&m_mediaWatcher, &QFileSystemWatcher::directoryChanged, this, &vlTreeView::showMedia);
    showMedia();

    QString recent;
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.readString(QStringLiteral("recent.directory"), QStringLiteral("dir"), recent, 256);
    if (!recent.isEmpty()) {
        // A plain item with the path as its text and no PathRole or placeholder, so it never
        // expands and activated reads its text instead.
        m_recentItem = new QStandardItem(recent);
        m_recentItem->setEditable(false);
        m_model->appendRow(m_recentItem);
    }
}

QStringList vlTreeView::removableMedia()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only ready volumes whose root is under /media/ or /run/media/ count; sorting by path
        // gives each rebuild the same order.
        if (volume.isValid() && volume.isReady()
            && (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))))
            roots.append(root);
    }
    roots.sort();
    return roots;
}

void vlTreeView::showMedia()
{
    const QStringList roots = removableMedia();
    // Entries between the user folders and the file system, in mount order.
    const int first = m_fileSystemItem->row() - int(m_mediaItems.size());
    for (QStandardItem *item : std::as_const(m_mediaItems))
        m_model->removeRow(item->row());
    m_mediaItems.clear();
    int row = first;
    for (const QString &root : roots) {
        QStandardItem *item
            = makeFolderItem(root, QDir(root).dirName(), iconProvider.icon(QFileIconProvider::Drive));
        m_model->insertRow(row++, item);
        m_mediaItems.append(item);
    }
}

QStandardItem *vlTreeView::makeFolderItem(const QString &path, const QString &text, const QIcon &icon) const
{
    auto *item = new QStandardItem(icon, text);
    item->setEditable(false);
    item->setData(path, PathRole);
    // The placeholder child only gives the expander; hasSubFolders stops at the first sub-folder
    // found, so a large folder is not listed here.
    if (hasSubFolders(path)) {
        auto *dummy = new QStandardItem;
        dummy->setData(placeholder(), PathRole);
        item->appendRow(dummy);
    }
    return item;
}

bool vlTreeView::hasSubFolders(const QString &path)
{
    QDirIterator it(path, kFolderFilter);
    return it.hasNext();
}

void vlTreeView::expandNode(const QModelIndex &index)
{
    QStandardItem *item = m_model->itemFromIndex(index);
    if (!item || !item->hasChildren() || item->child(0)->data(PathRole).toString() != placeholder())
        return; // read already
    // The placeholder goes before the listing, so a folder that vanished or is unreadable ends up
    // with no children and loses its expander.
    item->removeRow(0);

    const QString path = item->data(PathRole).toString();
    if (path.isEmpty())
        return;
    const QDir folder(path);
    if (!folder.exists())
        return;

    const QFileInfoList subFolders
        = folder.entryInfoList(kFolderFilter, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &sub : subFolders)
        item->appendRow(makeFolderItem(sub.absoluteFilePath(), sub.fileName(), iconProvider.icon(sub)));
    resizeColumnToContents(0);
}

void vlTreeView::activated(const QModelIndex &index)
{
    QStandardItem *item = m_model->itemFromIndex(index);
    if (!item)
        return;
    QString path;
    if (item == m_recentItem) {
        path = item->text();
    } else {
        path = item->data(PathRole).toString();
        // The placeholder's path role is not a folder, so it is sent as an empty path.
        if (path == placeholder())
            path.clear();
    }
    emit sig_selectFolder(path);
}

void vlTreeView::selectRecentFolder()
{
    if (!m_recentItem)
        return;
    const QModelIndex index = m_recentItem->index();
    if (!index.isValid())
        return;
    // Listed as the current folder (currentChanged).
    setCurrentIndex(index);
}
