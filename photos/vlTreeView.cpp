#include "photos/vlTreeView.h"

#include "app/vlIniParser.h"

#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStandardPaths>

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
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(this, &QTreeView::expanded, this, &vlTreeView::expandNode);
    connect(this, &QTreeView::pressed, this, &vlTreeView::activated);

    const QString desktop = desktopFolder();
    QString name = QDir(desktop).dirName();
    if (name.isEmpty())
        name = desktop;
    m_desktopItem = makeFolderItem(desktop, name, iconProvider.icon(QFileIconProvider::Computer));
    // The root always offers its entries, even before it is read.
    if (!m_desktopItem->hasChildren()) {
        auto *dummy = new QStandardItem;
        dummy->setData(placeholder(), PathRole);
        m_desktopItem->appendRow(dummy);
    }
    m_model->appendRow(m_desktopItem);
    expand(m_desktopItem->index());

    QString recent;
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.readString(QStringLiteral("recent.directory"), QStringLiteral("dir"), recent, 256);
    if (!recent.isEmpty()) {
        m_recentItem = new QStandardItem(recent);
        m_recentItem->setEditable(false);
        m_model->appendRow(m_recentItem);
    }
}

QString vlTreeView::desktopFolder()
{
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir(desktop).absolutePath();
    return home;
}

QStandardItem *vlTreeView::makeFolderItem(const QString &path, const QString &text, const QIcon &icon) const
{
    auto *item = new QStandardItem(icon, text);
    item->setEditable(false);
    item->setData(path, PathRole);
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
    item->removeRow(0);

    const QString path = item->data(PathRole).toString();
    if (path.isEmpty())
        return;
    const QDir folder(path);
    if (!folder.exists())
        return;

    if (item == m_desktopItem) {
        // The way out of the Desktop: the home folder and the whole file system.
        const QString home = QDir::homePath();
        if (QDir(home).absolutePath() != folder.absolutePath()) {
            item->appendRow(makeFolderItem(home, QDir(home).dirName(), iconProvider.icon(QFileInfo(home))));
        }
        item->appendRow(
            makeFolderItem(QDir::rootPath(), tr("File System"), iconProvider.icon(QFileIconProvider::Drive)));
    }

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
    setCurrentIndex(index);
    activated(index);
}
