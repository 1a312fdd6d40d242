#include "photos/vlFileNode.h"
#include "photos/vlCancelFlag.h"

#include "photos/vlBaseUpload.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageDecoder.h"
#include "photos/vlImageThreads.h"
#include "photos/vlUploadCopy.h"
#include "photos/vlUploadTarget.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QListWidget>
#include <QScopedValueRollback>

#include <utility>

namespace {

// MD5 of a file in hex; empty when it cannot be read.
QString hashFile(const QString &path, const std::atomic_bool *cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
        if (isCancelled(cancel))
            return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

vlFileNode::vlFileNode() = default;

vlFileNode::~vlFileNode()
{
    abandonSiteRequests();
    // No worker may touch the node once it is gone: drop its requests and wait
    // for a decode or preparation of it that is in progress.
    if (m_threads)
        m_threads->forgetNode(this);
    // The transport goes first, so nothing it still reports reaches this node.
    if (m_inTransportNotification > 0) {
        releaseTransport(); // destroyed once its notification has returned
    } else if (vlBaseUpload *t = std::exchange(m_transport, nullptr)) {
        disconnect(t, nullptr, this, nullptr);
        delete t;
    }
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

QString vlFileNode::contentHash() const
{
    QMutexLocker locker(&m_lock);
    return m_contentHash;
}

QImage vlFileNode::thumbnail() const
{
    QMutexLocker locker(&m_lock);
    return m_loading ? QImage() : m_thumbnail;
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

void vlFileNode::setState(UploadState state)
{
    if (state == Failed && m_transport)
        releaseTransport();
    // A new run starts from scratch: answers to an earlier run's requests no longer count.
    if (state == New) {
        abandonSiteRequests();
        m_failureCause = vlFailureCause::None;
    }
    const bool changed = state != m_state;
    m_state = state;
    if (m_widget)
        m_widget->update();
    if (changed)
        emit sig_stateChanged(this);
}

void vlFileNode::resetUpload()
{
    if (m_transport) {
        m_transport->cancel();
        releaseTransport();
    }
    m_state = Idle;
    if (m_widget)
        m_widget->setProgress(0, 0);
}

void vlFileNode::setStoragePath(const QString &path, const QString &albumId)
{
    // A transport made for the old path must not send the file there.
    if (path != m_storagePath && m_transport && m_state != Transferring)
        releaseTransport();
    m_storagePath = path;
    m_pathAlbumId = path.isEmpty() ? QString() : albumId;
}

void vlFileNode::setPreparationRun(quint64 run)
{
    QMutexLocker locker(&m_lock);
    m_preparationRun = run;
}

void vlFileNode::setTransport(vlBaseUpload *transport)
{
    if (transport == m_transport)
        return;
    if (m_transport)
        releaseTransport();
    m_transport = transport;
    if (!transport)
        return;
    connect(transport, &vlBaseUpload::sig_dataTransfer, this, &vlFileNode::slot_dataTransfer);
    connect(transport, &vlBaseUpload::sig_done, this, &vlFileNode::slot_done);
}

// The transport is never destroyed on the spot: the release may be asked for
// from inside one of its own notifications (a failed transfer reports
// sig_done(false), which sets Failed). It is cut off from the node at once and
// destroyed when control is back in the event loop.
void vlFileNode::releaseTransport()
{
    vlBaseUpload *t = m_transport;
    m_transport = nullptr;
    if (!t)
        return;
    disconnect(t, nullptr, this, nullptr);
    t->deleteLater();
}

void vlFileNode::slot_dataTransfer(qint64 done, qint64 total)
{
    // A release asked for inside the notification is deferred meanwhile.
    const QScopedValueRollback<int> inNotification(m_inTransportNotification, m_inTransportNotification + 1);
    if (m_widget)
        m_widget->setProgress(done, total);
}

void vlFileNode::slot_done(bool accepted)
{
    // A release asked for inside the notification is deferred meanwhile.
    const QScopedValueRollback<int> inNotification(m_inTransportNotification, m_inTransportNotification + 1);
    if (!accepted && m_transport)
        m_failureCause = m_transport->failureCause();
    setState(accepted ? Transferred : Failed);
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
    QImage image = decodeImage(path, ThumbnailBox, ThumbnailBox, &size, &make, &model, &dateTime, cancel);
    {
        QMutexLocker locker(&m_lock);
        if (!isCancelled(cancel)) {
            m_thumbnail = image;
            m_width = size.width();
            m_height = size.height();
            if (m_width == 0 || m_height == 0) {
                m_width = 1920;
                m_height = 1080;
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
    bool sizeKnown = false;
    {
        QMutexLocker locker(&m_lock);
        path = m_file;
        madeCopy = m_uploadCopy;
        run = m_preparationRun;
        sizeKnown = m_width >= 0 && m_height >= 0;
    }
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
    // The content as the user has it (an edited photo is its edited copy), so a
    // renamed or moved copy is recognised; a copy of ours hashes as its source did.
    if (path != madeCopy) {
        const QString hash = hashFile(path, cancel);
        if (isCancelled(cancel))
            return;
        QMutexLocker locker(&m_lock);
        m_contentHash = hash;
    }
    // A copy made by an earlier preparation is already what goes up; a second
    // encode would only lose quality and leave another file behind.
    // A file that cannot be copied goes up as it is.
    const QFileInfo file(path);
    if (path != madeCopy && file.exists() && file.size() > vlUploadCopy::ReencodeAbove) {
        const vlUploadCopy::Result copy = vlUploadCopy::make(path, cancel);
        if (copy.outcome == vlUploadCopy::Outcome::Cancelled)
            return;
        if (copy.outcome == vlUploadCopy::Outcome::Made) {
            bool published = false;
            {
                QMutexLocker locker(&m_lock);
                // Only when the file is still the one the copy was made from.
                if (m_file == path) {
                    m_file = copy.path;
                    m_uploadCopy = copy.path;
                    published = true;
                }
            }
            if (!published)
                QFile::remove(copy.path);
        }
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

// --- upload steps ----------------------------------------------------------------

void vlFileNode::abandonSiteRequests()
{
    for (QPointer<QNetworkReply> *slot : {&m_pathReply, &m_newPhotoReply}) {
        if (QNetworkReply *reply = *slot) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            *slot = nullptr;
        }
    }
}

void vlFileNode::requestPath(const vlUploadTarget &target)
{
    if (m_state != Queued && m_state != PathFailed)
        return;
    // A path is only good for the album it was issued for.
    if (!m_storagePath.isEmpty() && m_pathAlbumId == target.albumId) {
        setState(PathReady);
        return;
    }
    setStoragePath(QString());
    setState(RequestingPath);
    abandonSiteRequests();
    m_pathReply = vlSiteProtocol::get(
        target.network, vlSiteProtocol::photoPathUrl(target.baseUrl, target.albumId, target.albumDateStr));
    m_pathReply->setProperty("albumId", target.albumId);
    connect(m_pathReply, &QNetworkReply::finished, this, &vlFileNode::slot_getIDcomplete);
    connect(m_pathReply, &QNetworkReply::errorOccurred, this, &vlFileNode::slot_getIDError);
}

vlFailureCause vlFileNode::siteFailure(QNetworkReply::NetworkError code, vlFailureCause refusal)
{
    // Errors below 100 are the connection's (refused, closed, timed out,
    // cancelled by the time-out); the others are answers.
    return code != QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied
        ? vlFailureCause::NoAnswer
        : refusal;
}

void vlFileNode::slot_getIDError(QNetworkReply::NetworkError code)
{
    m_failureCause = siteFailure(code, vlFailureCause::PathRefused);
    setState(PathFailed);
}

void vlFileNode::slot_getIDcomplete()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_pathReply)
        return;
    m_pathReply = nullptr;
    reply->deleteLater();
    if (const std::optional<QString> path = vlSiteReply::photoPath(reply)) {
        setStoragePath(*path, reply->property("albumId").toString());
        setState(PathReady);
        return;
    }
    setStoragePath(QString());
    m_failureCause = siteFailure(reply->error(), vlFailureCause::PathRefused);
    setState(PathFailed);
}

void vlFileNode::startTransfer(const vlUploadTarget &target)
{
    if (m_state != PathReady && m_state != Failed)
        return;
    if (!m_transport) {
        // Unsigned requests are refused by the storage service anyway; sending
        // the file would only cost the user the time.
        if (!target.account.isUsable() || !target.makeTransfer) {
            m_failureCause = vlFailureCause::None;
            setState(Failed);
            return;
        }
        setTransport(target.makeTransfer(target.account, m_storagePath));
    }
    // The photo's own file, whatever the spelling of its extension.
    if (m_transport->upload(absoluteFilePath())) {
        if (m_widget)
            m_widget->setProgress(0, 1);
        setState(Transferring);
    } else {
        // A missing file reports nothing; an unreadable one said so already.
        m_failureCause = vlFailureCause::FileUnreadable;
        setState(Idle);
    }
}

void vlFileNode::commit(const vlUploadTarget &target)
{
    if (m_state != Transferred)
        return;
    const QUrl url = vlSiteProtocol::newPhotoUrl(target.baseUrl, m_storagePath, photoName(), width(),
                                                 height(), fileSize(), m_pathAlbumId, target.userId);
    qDebug() << "######### newPhoto  url\n" << url.toString() << "\n";
    abandonSiteRequests();
    m_newPhotoReply = vlSiteProtocol::get(target.network, url);
    connect(m_newPhotoReply, &QNetworkReply::finished, this, &vlFileNode::slot_commitComplete);
    setState(Committing);
}

void vlFileNode::slot_commitComplete()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_newPhotoReply)
        return;
    m_newPhotoReply = nullptr;
    reply->deleteLater();
    const std::optional<qint64> id = vlSiteReply::registeredPhotoId(vlSiteReply::replyText(reply));
    if (id && *id >= 0)
        m_photoId = *id;
    else
        m_failureCause = siteFailure(reply->error(), vlFailureCause::RegistrationRefused);
    setState(id && *id >= 0 ? Uploaded : CommitFailed);
}
