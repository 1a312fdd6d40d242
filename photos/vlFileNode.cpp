#include "photos/vlFileNode.h"
#include "imaging/vlCancelFlag.h"

#include "app/vlErrorLog.h"
#include "imaging/vlImageDecoder.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlUploadCopy.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageThreads.h"
#include "photos/vlPhotoJob.h"
#include "photos/vlThumbnailLoader.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

#include <utility>

vlFileNode::vlFileNode() = default;

vlFileNode::~vlFileNode()
{
    // The job goes first: it drops its transfer and site requests, so nothing
    // they still report reaches this photo.
    delete std::exchange(m_job, nullptr);
    // No worker may touch the node once it is gone: drop its requests and wait
    // for a decode or preparation of it that is in progress.
    if (m_threads)
        m_threads->forgetNode(this);
    if (m_widget) {
        if (QListWidget *view = listWidget())
            view->removeItemWidget(this);
        delete m_widget.data();
    }
}

void vlFileNode::setFile(const QFileInfo &file)
{
    const QString path = file.absoluteFilePath();
    QMutexLocker locker(&m_lock);
    m_file = path;
    m_userFile = path;
    if (m_sourcePath.isEmpty()) {
        m_sourcePath = path;
        if (m_displayName.isEmpty())
            m_displayName = file.fileName();
    }
}

// A fresh QFileInfo for every caller: copies of one QFileInfo share a cache
// that its getters fill in, which must not happen from two threads at once.
QFileInfo vlFileNode::fileInfo() const
{
    return QFileInfo(absoluteFilePath());
}

QString vlFileNode::absoluteFilePath() const
{
    QMutexLocker locker(&m_lock);
    return m_file;
}

QString vlFileNode::displayName() const
{
    QMutexLocker locker(&m_lock);
    return m_displayName;
}

void vlFileNode::setDisplayName(const QString &name)
{
    QMutexLocker locker(&m_lock);
    m_displayName = name;
}

QString vlFileNode::photoName() const
{
    const QString name = displayName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString vlFileNode::sourcePath() const
{
    QMutexLocker locker(&m_lock);
    return m_sourcePath;
}

QString vlFileNode::userFile() const
{
    QMutexLocker locker(&m_lock);
    return m_userFile;
}

QString vlFileNode::contentHash() const
{
    QMutexLocker locker(&m_lock);
    return m_contentHash;
}

bool vlFileNode::isSendable() const
{
    QMutexLocker locker(&m_lock);
    return m_sendable;
}

QString vlFileNode::uploadMd5() const
{
    QMutexLocker locker(&m_lock);
    return m_uploadMd5;
}

QImage vlFileNode::thumbnail() const
{
    QMutexLocker locker(&m_lock);
    return m_loading ? QImage() : m_thumbnail;
}

void vlFileNode::dropThumbnail()
{
    QMutexLocker locker(&m_lock);
    if (!m_loading)
        m_thumbnail = QImage();
}

bool vlFileNode::isLoading() const
{
    QMutexLocker locker(&m_lock);
    return m_loading;
}

QImage vlFileNode::bigImage() const
{
    QMutexLocker locker(&m_lock);
    return m_bigImage;
}

void vlFileNode::releaseBigImage()
{
    QImage old;
    QMutexLocker locker(&m_lock);
    old.swap(m_bigImage); // freed after the lock is released
}

int vlFileNode::width() const
{
    QMutexLocker locker(&m_lock);
    return m_width;
}

void vlFileNode::setPixelSize(const QSize &size)
{
    QMutexLocker locker(&m_lock);
    m_width = size.width();
    m_height = size.height();
}

int vlFileNode::height() const
{
    QMutexLocker locker(&m_lock);
    return m_height;
}

QString vlFileNode::make() const
{
    QMutexLocker locker(&m_lock);
    return m_make;
}

QString vlFileNode::model() const
{
    QMutexLocker locker(&m_lock);
    return m_model;
}

QString vlFileNode::dateTime() const
{
    QMutexLocker locker(&m_lock);
    return m_dateTime;
}

void vlFileNode::setViewMode(vlViewMode mode)
{
    m_viewMode = mode;
    if (m_widget)
        m_widget->setViewMode(mode);
}

vlFileNodeUI *vlFileNode::widget() const
{
    return m_widget.data();
}

void vlFileNode::setWidget(vlFileNodeUI *widget)
{
    m_widget = widget;
}

bool vlFileNode::isMarked() const
{
    return data(Qt::DisplayRole).toBool();
}

void vlFileNode::setMarked(bool marked)
{
    setData(Qt::DisplayRole, marked);
}

int vlFileNode::position() const
{
    const QListWidget *view = listWidget();
    return view ? view->row(this) : 0;
}

vlFileNode::UploadState vlFileNode::state() const
{
    return m_job ? m_job->state() : m_state;
}

void vlFileNode::setState(UploadState state)
{
    if (m_job) {
        m_job->setState(state);
        return;
    }
    const bool changed = state != m_state;
    m_state = state;
    showState();
    if (changed)
        emit sig_stateChanged(this);
}

void vlFileNode::showState()
{
    if (m_widget)
        m_widget->update();
}

void vlFileNode::resetUpload()
{
    if (m_job)
        m_job->reset();
    else
        m_state = Idle;
    if (m_widget)
        m_widget->setProgress(0, 0);
}

QString vlFileNode::storagePath() const
{
    return m_job ? m_job->storagePath() : QString();
}

void vlFileNode::setJob(vlPhotoJob *job)
{
    if (job == m_job)
        return;
    delete std::exchange(m_job, job);
    if (job)
        job->setParent(this);
}

void vlFileNode::setPreparationRun(quint64 run, bool shareLocation)
{
    QMutexLocker locker(&m_lock);
    m_preparationRun = run;
    m_shareLocation = shareLocation;
}

void vlFileNode::requestPath()
{
    if (m_job)
        m_job->requestPath();
}

void vlFileNode::startTransfer()
{
    if (m_job)
        m_job->startTransfer();
}

void vlFileNode::commit()
{
    if (m_job)
        m_job->commit();
}

void vlFileNode::slot_dataTransfer(qint64 done, qint64 total)
{
    if (m_widget)
        m_widget->setProgress(done, total);
}

void vlFileNode::slot_done(bool accepted)
{
    if (m_job)
        m_job->transferDone(accepted);
}

void vlFileNode::slot_getIDcomplete()
{
    if (m_job)
        m_job->pathReplied();
}

void vlFileNode::slot_getIDError(QNetworkReply::NetworkError code)
{
    if (m_job)
        m_job->pathFailed(code);
}

void vlFileNode::slot_commitComplete()
{
    if (m_job)
        m_job->registrationReplied();
}

void vlFileNode::repaintWidget()
{
    // Posted to the node, which lives on the GUI thread: it runs there, and not
    // at all when the node has been destroyed in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_widget)
                m_widget->update();
            emit sig_thumbnailLoaded(this);
        },
        Qt::QueuedConnection);
}

void vlFileNode::loadThumbnail(const std::atomic_bool *cancel)
{
    QString path, make, model, dateTime;
    {
        QMutexLocker locker(&m_lock);
        m_loading = true;
        path = m_file;
        make = m_make;
        model = m_model;
        dateTime = m_dateTime;
    }
    QSize size;
    // From the desktop's thumbnail cache when it has a current one, else decoded.
    QImage image = vlThumbnailLoader::load(path, ThumbnailBox, &size, &make, &model, &dateTime, cancel);
    if (image.isNull() && !isCancelled(cancel) && QFileInfo::exists(path))
        vlErrorLog::instance().writeLine(vlPhotoFormats::cannotShowLine(path));
    {
        QMutexLocker locker(&m_lock);
        if (!isCancelled(cancel)) {
            m_thumbnail = image;
            // A preparation that switched the photo to its converted copy
            // meanwhile has set the copy's size, which is what is registered.
            if (m_file == path) {
                m_width = size.width();
                m_height = size.height();
                if (m_width == 0 || m_height == 0) {
                    m_width = 1920;
                    m_height = 1080;
                }
            }
            m_make = make;
            m_model = model;
            m_dateTime = dateTime;
        }
        m_loading = false;
    }
    repaintWidget();
}

void vlFileNode::loadBigImage(const std::atomic_bool *cancel)
{
    QImage image = decodeImageFullSize(absoluteFilePath(), cancel);
    if (isCancelled(cancel))
        return;
    if (!image.isNull()) {
        QMutexLocker locker(&m_lock);
        m_bigImage.swap(image);
    }
    // `image` now holds the previous picture and is freed here, outside the lock.
    QMetaObject::invokeMethod(
        this, [this] { emit sig_loadBigImageComplete(this); }, Qt::QueuedConnection);
}

void vlFileNode::prepareUpload(const std::atomic_bool *cancel)
{
    QString path, madeCopy;
    quint64 run = 0;
    bool sizeKnown = false, share = false;
    {
        QMutexLocker locker(&m_lock);
        // A copy made under the other choice about the place is made again.
        if (m_file == m_uploadCopy && m_copySharesLocation != m_shareLocation)
            m_file = m_userFile;
        path = m_file;
        madeCopy = m_uploadCopy;
        run = m_preparationRun;
        share = m_shareLocation;
        sizeKnown = m_width >= 0 && m_height >= 0;
    }
    const auto place = share ? vlUploadCopy::Place::Shared : vlUploadCopy::Place::Removed;
    // The size is registered with the photo; one uploaded before its thumbnail
    // was decoded must not be registered as -1 x -1.
    if (!sizeKnown) {
        QSize size = readImageSize(path);
        if (size.width() <= 0 || size.height() <= 0)
            size = QSize(1920, 1080); // as the thumbnail pass does for a file without a size
        QMutexLocker locker(&m_lock);
        if (m_width < 0 || m_height < 0) {
            m_width = size.width();
            m_height = size.height();
        }
    }
    const QFileInfo file(path);
    const bool foreign
        = path != madeCopy && file.exists() && vlPhotoFormats::kindOfFile(path) != vlPhotoFormats::Kind::Jpeg;
    // The content as the user has it (an edited photo is its edited copy; a copy of ours
    // hashes as its source did); none for a photo of another format that cannot be read.
    if (path != madeCopy && (!foreign || !readImageSize(path).isEmpty())) {
        const QString hash = vlUploadCopy::fileMd5(path, cancel);
        if (isCancelled(cancel))
            return;
        QMutexLocker locker(&m_lock);
        m_contentHash = hash;
        // Sent as it is unless a copy is made below.
        m_uploadMd5 = hash;
    }
    // A copy made by an earlier preparation is already what goes up; a second
    // encode would only lose quality and leave another file behind. A JPEG that
    // cannot be copied goes up as it is; a photo in another format always goes
    // up as its JPEG copy, and not at all when none can be made.
    if (foreign || (path != madeCopy && file.exists() && vlUploadCopy::wanted(path, file.size(), place))) {
        const vlUploadCopy::Result copy
            = foreign ? vlUploadCopy::convert(path, cancel, place) : vlUploadCopy::make(path, cancel, place);
        if (copy.outcome == vlUploadCopy::Outcome::Cancelled)
            return;
        if (copy.outcome == vlUploadCopy::Outcome::Made) {
            const QString copyMd5 = vlUploadCopy::fileMd5(copy.path, cancel);
            bool published = false;
            {
                QMutexLocker locker(&m_lock);
                // Only when the file is still the one the copy was made from.
                if (m_file == path && !isCancelled(cancel)) {
                    m_file = copy.path;
                    m_uploadCopy = copy.path;
                    m_copySharesLocation = share;
                    m_uploadMd5 = copyMd5;
                    m_sendable = true;
                    // The site registers the picture it gets: the converted one.
                    if (copy.size.isValid()) {
                        m_width = copy.size.width();
                        m_height = copy.size.height();
                    }
                    published = true;
                }
            }
            if (!published)
                QFile::remove(copy.path);
        } else if (foreign || copy.outcome == vlUploadCopy::Outcome::Withheld) {
            {
                QMutexLocker locker(&m_lock);
                m_sendable = false;
            }
            vlErrorLog::instance().writeLine(
                (foreign
                     ? QStringLiteral("Photo \"%1\" (%2) could not be converted to JPEG and is not uploaded")
                     : QStringLiteral("Photo \"%1\" (%2) may say where it was taken, which could not be "
                                      "taken out: it is not uploaded"))
                    .arg(QDir::toNativeSeparators(path),
                         vlPhotoFormats::name(vlPhotoFormats::kindOfFile(path))));
        }
    } else {
        QMutexLocker locker(&m_lock);
        m_sendable = true;
    }
    if (isCancelled(cancel))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            m_preparedRun = run;
            emit sig_preUploadComplete(this);
        },
        Qt::QueuedConnection);
}
