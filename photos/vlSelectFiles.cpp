#include "photos/vlSelectFiles.h"

#include "imaging/vlPhotoFormats.h"
#include "ui_vlSelectFiles.h"

#include "app/vlIniParser.h"
#include "photos/vlFileList.h"
#include "photos/vlFolderLister.h"
#include "photos/vlImageThreads.h"
#include "widgets/vlMessageBox.h"

#include <QDir>

vlSelectFiles::vlSelectFiles(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlSelectFilesClass>())
{
    m_ui->setupUi(this);
    // A folder may hold thousands of photos: no widget per photo, thumbnails
    // decoded near sight only, the folder read off the GUI thread.
    m_ui->fileList->setPaintedItems();
    // The folder comes in batches in its own order; the rows stay in name order.
    m_ui->fileList->keepNameOrder();
    m_lister = new vlFolderLister(this);
    connect(m_lister, &vlFolderLister::sig_batch, this, &vlSelectFiles::addListed);
    connect(m_lister, &vlFolderLister::sig_done, this, &vlSelectFiles::sig_folderListed);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->cbSelectAll->setText(tr("select all"));

    QPalette white = m_ui->frame->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        white.setColor(group, QPalette::Base, Qt::white);
        white.setColor(group, QPalette::Window, Qt::white);
    }
    m_ui->frame->setPalette(white);
    m_ui->frame->setAutoFillBackground(true);

    m_ui->widget->setButtons(4);
    m_ui->widget->setBackground(QColor(25, 164, 223));
    m_ui->widget->setTitle(tr("Select images"));

    m_ui->btnOk->setImages(QStringLiteral(":/Resources/s_btn_add.png"),
                           QStringLiteral(":/Resources/s_btn_add.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/s_btn_cancel.png"),
                               QStringLiteral(":/Resources/s_btn_cancel.png"));

    // The button slots carry Designer's auto-connect names but answer Clicked(),
    // the image buttons' only click report; drop the automatic clicked() wiring.
    disconnect(m_ui->btnOk, &QPushButton::clicked, this, nullptr);
    disconnect(m_ui->btnCancel, &QPushButton::clicked, this, nullptr);
    connect(m_ui->btnOk, &vlPushButton::Clicked, this, &vlSelectFiles::on_btnOk_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlSelectFiles::on_btnCancel_clicked);
    connect(m_ui->widget, &vlTitleBar::Closed, this, &vlSelectFiles::on_btnCancel_clicked);
    connect(m_ui->treeView, &vlTreeView::sig_selectFolder, this, &vlSelectFiles::slot_URLChanged);
    connect(m_ui->cbSelectAll, &QCheckBox::stateChanged, this, &vlSelectFiles::slot_selectAll);
    connect(m_ui->fileList, &vlFileList::sig_checkStatusChanged, this, &vlSelectFiles::slot_updateSelectInfo);

    m_ui->treeView->selectRecentFolder();
    slot_updateSelectInfo(0, 0, false, 0);
}

vlSelectFiles::~vlSelectFiles() = default;

QFileInfoList vlSelectFiles::checkedFiles() const
{
    return m_ui->fileList->checkedFiles();
}

void vlSelectFiles::slot_URLChanged(QString url)
{
    currentFolder = url;
    selectedSize = 0;
    // Photo files only (by name or content, looked at on the lister's thread):
    // symbolic links (shortcuts) are left out, hidden files kept.
    m_lister->start(url.isEmpty() ? QDir::currentPath() : url,
                    QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                    &vlPhotoFormats::isPhotoFile);
    // "select all" was pressed for the folder left, not for this one.
    {
        const QSignalBlocker quiet(m_ui->cbSelectAll);
        m_ui->cbSelectAll->setChecked(false);
    }
    // The photos of the folder left go at once, with their pending decodes.
    m_ui->fileList->threads()->loader()->clearQueue();
    m_ui->fileList->clearAll();
    slot_updateSelectInfo(0, 0, false, 0);
}

bool vlSelectFiles::isListing() const
{
    return m_lister->isListing();
}

void vlSelectFiles::addListed(const QFileInfoList &files)
{
    vlFileList *list = m_ui->fileList;
    list->addFiles(files, true);
    // A current photo from the start, for Space to tick when Tab comes in.
    if (!list->currentIndex().isValid() && list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    qint64 ticked = 0;
    if (m_ui->cbSelectAll->isChecked()) {
        // "select all" pressed in this folder covers its photos still to come.
        QSet<QString> arrived;
        for (const QFileInfo &file : files)
            arrived.insert(file.absoluteFilePath());
        for (int row = 0; row < list->count(); ++row) {
            vlFileNode *photo = list->node(row);
            if (photo->checkState() != Qt::Checked && arrived.contains(photo->absoluteFilePath())) {
                photo->setCheckState(Qt::Checked);
                ticked += photo->fileSize();
            }
        }
        list->viewport()->update();
    }
    slot_updateSelectInfo(list->checkedCount(), list->count(), true, ticked);
}

void vlSelectFiles::slot_selectAll(int state)
{
    selectedSize = 0;
    m_ui->fileList->checkAll(state == Qt::Checked);
    slot_updateSelectInfo(m_ui->fileList->checkedCount(), 0, false, 0);
}

void vlSelectFiles::slot_updateSelectInfo(int checked, int, bool bChecked, qint64 filesize)
{
    selectedSize += bChecked ? filesize : -filesize;
    if (selectedSize < 0)
        selectedSize = 0;
    m_ui->lblSelectInfo->setText(
        tr("You select ") + QString::number(checked) + tr("files") + tr(", sum of size ")
        + QString::number(double(selectedSize) / 1048576.0, 'f', 2) + QLatin1Char('M'));
}

int vlSelectFiles::targetPhotoCount() const
{
    const auto *list = qobject_cast<const vlFileList *>(parentWidget());
    return list ? list->count() : 0;
}

void vlSelectFiles::on_btnOk_clicked()
{
    const int n = m_ui->fileList->checkedCount();
    const int m = targetPhotoCount();
    if (n + m > vlFileList::MaxPhotos) {
        vlMessageBox box(vlMessageBox::OK, tr("Tips"), tr("You can not select more then 500 photos!"), this);
        box.exec();
        return;
    }
    if (n == 0) {
        vlMessageBox box(vlMessageBox::OK, tr("Tips"), tr("You must select a photo!"), this);
        box.exec();
        return;
    }
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(QStringLiteral("recent.directory"), QStringLiteral("dir"), currentFolder);
    accept();
}

void vlSelectFiles::on_btnCancel_clicked()
{
    reject();
}
