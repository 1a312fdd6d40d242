#include "photos/vlFileNode.h"

#include "photos/vlFileNodeUI.h"
#include "photos/vlImageDecoder.h"
#include "photos/vlImageThreads.h"
#include "photos/vlJpegMetadata.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "ui/vlMainWnd.h"
#include "upload/vlBaseUpload.h"
#include "upload/vlHttpUpload.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QListWidget>
#include <QRandomGenerator>

namespace {

bool cancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Files above this size are re-encoded for the upload; exactly 1 MiB is sent as it is.
constexpr qint64 kReencodeAbove = 1024 * 1024;
constexpr int kCopyQuality = 80;
// No photo the decoder accepts comes near this; a larger file is not read.
constexpr qint64 kMaxSourceBytes = 512 * 1024 * 1024;
// Copy names keep at most this many bytes (UTF-8) of the photo's name, well
// inside the file system's limit on a name.
constexpr qsizetype kMaxStemBytes = 96;

// The whole file, in pieces so that a cancel is noticed; false on failure.
bool readWhole(const QString &path, QByteArray *bytes, const std::atomic_bool *cancel)
{
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxSourceBytes)
        return false;
    bytes->resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        if (cancelled(cancel))
            return false;
        const qint64 n = file.read(bytes->data() + done, qMin(kPiece, size - done));
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file became shorter since its size was taken
        done += n;
    }
    bytes->resize(qsizetype(done));
    return done > 0;
}

// The JPEG bytes of `image` at the copy quality; empty on failure.
QByteArray encodeJpeg(const QImage &image, qsizetype expectedSize)
{
    QByteArray encoded;
    encoded.reserve(expectedSize);
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kCopyQuality);
    if (!writer.write(image))
        return {};
    return encoded;
}

// Counts a transport notification in progress for the duration of a slot, so
// that a release asked for inside it is deferred.
class NotificationScope
{
public:
    explicit NotificationScope(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~NotificationScope() { --m_depth; }

private:
    int &m_depth;
};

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
    if (m_transport) {
        vlBaseUpload *t = m_transport;
        m_transport = nullptr;
        disconnect(t, nullptr, this, nullptr);
        if (m_inTransportNotification > 0)
            t->deleteLater();
        else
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
    QMutexLocker locker(&lock);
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

QString vlFileNode::fileName() const
{
    return fileInfo().fileName();
}

QString vlFileNode::absoluteFilePath() const
{
    QMutexLocker locker(&lock);
    return m_file;
}

QString vlFileNode::absolutePath() const
{
    return fileInfo().absolutePath();
}

qint64 vlFileNode::fileSize() const
{
    return fileInfo().size();
}

QString vlFileNode::displayName() const
{
    QMutexLocker locker(&lock);
    return m_displayName;
}

void vlFileNode::setDisplayName(const QString &name)
{
    QMutexLocker locker(&lock);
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
    QMutexLocker locker(&lock);
    return m_sourcePath;
}

QImage vlFileNode::thumbnail() const
{
    QMutexLocker locker(&lock);
    return m_loading ? QImage() : m_thumbnail;
}

bool vlFileNode::isLoading() const
{
    QMutexLocker locker(&lock);
    return m_loading;
}

QImage vlFileNode::bigImage() const
{
    QMutexLocker locker(&lock);
    return m_bigImage;
}

void vlFileNode::releaseBigImage()
{
    QImage old;
    QMutexLocker locker(&lock);
    old.swap(m_bigImage); // freed after the lock is released
}

int vlFileNode::width() const
{
    QMutexLocker locker(&lock);
    return m_width;
}

int vlFileNode::height() const
{
    QMutexLocker locker(&lock);
    return m_height;
}

QString vlFileNode::make() const
{
    QMutexLocker locker(&lock);
    return m_make;
}

QString vlFileNode::model() const
{
    QMutexLocker locker(&lock);
    return m_model;
}

QString vlFileNode::dateTime() const
{
    QMutexLocker locker(&lock);
    return m_dateTime;
}

void vlFileNode::setViewMode(int mode)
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
    if (state == New)
        abandonSiteRequests();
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
    QMutexLocker locker(&lock);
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
    NotificationScope scope(m_inTransportNotification);
    if (m_widget)
        m_widget->setProgress(done, total);
}

void vlFileNode::slot_done(bool accepted)
{
    NotificationScope scope(m_inTransportNotification);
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
        QMutexLocker locker(&lock);
        m_loading = true;
        path = m_file;
        make = m_make;
        model = m_model;
        dateTime = m_dateTime;
    }
    QSize size;
    QImage image = decodeImage(path, ThumbnailBox, ThumbnailBox, &size, &make, &model, &dateTime, cancel);
    {
        QMutexLocker locker(&lock);
        if (!cancelled(cancel)) {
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
    if (cancelled(cancel))
        return;
    if (!image.isNull()) {
        QMutexLocker locker(&lock);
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
        QMutexLocker locker(&lock);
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
        QMutexLocker locker(&lock);
        if (m_width < 0 || m_height < 0) {
            m_width = size.width();
            m_height = size.height();
        }
    }
    // A copy made by an earlier preparation is already what goes up; a second
    // encode would only lose quality and leave another file behind.
    const QFileInfo file(path);
    if (path != madeCopy && file.exists() && file.size() > kReencodeAbove) {
        QString copy;
        if (!makeUploadCopy(path, &copy, cancel))
            return; // cancelled
        if (!copy.isEmpty()) {
            bool published = false;
            {
                QMutexLocker locker(&lock);
                // Only when the file is still the one the copy was made from.
                if (m_file == path) {
                    m_file = copy;
                    m_uploadCopy = copy;
                    published = true;
                }
            }
            if (!published)
                QFile::remove(copy);
        }
    }
    if (cancelled(cancel))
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
    for (QPointer<QNetworkReply> *slot : {&pathReply, &newPhotoReply}) {
        if (QNetworkReply *reply = *slot) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            *slot = nullptr;
        }
    }
}

void vlFileNode::requestPath()
{
    if (m_state != Queued && m_state != PathFailed)
        return;
    if (!g_mainWnd)
        return;
    const QString album = g_mainWnd->currentAlbumIdText();
    // A path is only good for the album it was issued for.
    if (!m_storagePath.isEmpty() && m_pathAlbumId == album) {
        setState(PathReady);
        return;
    }
    setStoragePath(QString());
    setState(RequestingPath);
    abandonSiteRequests();
    pathReply = g_mainWnd->httpGet(
        vlSiteProtocol::photoPathUrl(g_mainWnd->baseUrl(), album, g_mainWnd->currentAlbumDateStr()));
    pathReply->setProperty("albumId", album);
    connect(pathReply, &QNetworkReply::finished, this, &vlFileNode::slot_getIDcomplete);
    connect(pathReply, &QNetworkReply::errorOccurred, this, &vlFileNode::slot_getIDError);
}

void vlFileNode::slot_getIDError(QNetworkReply::NetworkError)
{
    setState(PathFailed);
}

void vlFileNode::slot_getIDcomplete()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != pathReply)
        return;
    pathReply = nullptr;
    reply->deleteLater();
    if (const std::optional<QString> path = vlSiteReply::photoPath(reply)) {
        setStoragePath(*path, reply->property("albumId").toString());
        setState(PathReady);
        return;
    }
    setStoragePath(QString());
    setState(PathFailed);
}

void vlFileNode::startTransfer()
{
    if (m_state != PathReady && m_state != Failed)
        return;
    if (!m_transport) {
        if (!g_mainWnd)
            return;
        const StorageAccount account = g_mainWnd->uploadInfo();
        // Unsigned requests are refused by the storage service anyway; sending
        // the file would only cost the user the time.
        if (!account.isUsable()) {
            setState(Failed);
            return;
        }
        setTransport(new vlHttpUpload(account.bucket, account.operatorName, account.password, m_storagePath,
                                      g_mainWnd->networkManager()));
    }
    // The photo's own file, whatever the spelling of its extension.
    if (m_transport->upload(absoluteFilePath())) {
        if (m_widget)
            m_widget->setProgress(0, 1);
        setState(Transferring);
    } else {
        setState(Idle);
    }
}

void vlFileNode::commit()
{
    if (m_state != Transferred || !g_mainWnd)
        return;
    const QUrl url = vlSiteProtocol::newPhotoUrl(g_mainWnd->baseUrl(), m_storagePath, photoName(), width(),
                                                 height(), fileSize(), m_pathAlbumId, g_mainWnd->userId());
    qDebug() << "######### newPhoto  url\n" << url.toString() << "\n";
    abandonSiteRequests();
    newPhotoReply = g_mainWnd->httpGet(url);
    connect(newPhotoReply, &QNetworkReply::finished, this, &vlFileNode::slot_commitComplete);
    setState(Committing);
}

void vlFileNode::slot_commitComplete()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != newPhotoReply)
        return;
    newPhotoReply = nullptr;
    reply->deleteLater();
    const std::optional<qint64> id = vlSiteReply::registeredPhotoId(vlSiteReply::replyText(reply));
    setState(id && *id >= 0 ? Uploaded : CommitFailed);
}

// Re-encodes `path` at the copy quality into a new file in "TempImages". The
// file is read once; the pixels are decoded from those bytes and the source's
// EXIF and ICC segments are taken from them too, then spliced into the encoded
// bytes, which are written in one go. `copy` receives the copy's absolute path,
// or stays empty when the source cannot be decoded or the copy not written (no
// partial file is left behind). False only when cancelled.
bool vlFileNode::makeUploadCopy(const QString &path, QString *copy, const std::atomic_bool *cancel)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes, cancel))
        return !cancelled(cancel);
    QImage image = decodeImageData(bytes, cancel);
    if (cancelled(cancel))
        return false;
    if (image.isNull())
        return true;

    bool hasIcc = false;
    const QByteArray segments = vlJpegMetadata::carriedSegments(bytes, &hasIcc);
    // The source's own profile goes into the copy byte for byte; the writer
    // must not add a second one rebuilt from the decoded colour space.
    if (hasIcc)
        image.setColorSpace(QColorSpace());
    const qsizetype sourceSize = bytes.size();
    bytes = QByteArray(); // keep at most one file's bytes alive at a time

    QByteArray encoded = encodeJpeg(image, sourceSize);
    image = QImage();
    if (cancelled(cancel))
        return false;
    if (encoded.isEmpty())
        return true;

    QFile out;
    if (!createTempCopy(QFileInfo(path).fileName(), &out))
        return true;
    const bool written = vlJpegMetadata::writeWithSegments(&out, encoded, segments) && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError || cancelled(cancel)) {
        out.remove();
        return !cancelled(cancel);
    }
    *copy = QFileInfo(out.fileName()).absoluteFilePath();
    return true;
}

bool vlFileNode::createTempCopy(const QString &name, QFile *file)
{
    // The stem: up to the last ".", without leading dots (a hidden file would
    // escape the start and exit clean-up), cut to whole characters.
    QString stem = name;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    stem.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (stem.toUtf8().size() > kMaxStemBytes)
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    if (stem.isEmpty())
        stem = QStringLiteral("photo");

    const QString folder = QStringLiteral("TempImages");
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + stem + QLatin1Char('_')
            + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'))
            + QStringLiteral(".jpg");
        file->setFileName(candidate);
        // NewOnly fails when the name exists, whoever made it in the meantime.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!QFileInfo::exists(candidate))
            return false; // not a name clash: the folder cannot be written
    }
    return false;
}
