#include "upload/UpYun.h"

#include "app/vlServerSettings.h"
#include "app/vlTrustStore.h"
#include "upload/vlThrottledBody.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

int g_transferTimeoutMs = 60000;

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

UpYun::UpYun(const QString &bucket, const QString &operatorName, const QString &password,
             QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_bucket(bucket)
    , m_operatorName(operatorName)
    , m_passwordDigest(md5Hex(password))
    , m_apiBase(vlServerSettings::storageAddress().urlBase())
    , m_network(network ? network : new QNetworkAccessManager(this))
{
}

UpYun::~UpYun()
{
    // Abandon the request silently: nothing may reach a photo that is going away.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UpYun::setContentMd5(const QString &md5)
{
    m_contentMd5 = md5;
}

QString UpYun::gmtDate(const QDateTime &moment)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = moment.toUTC();
    const QDate d = utc.date();
    return QStringLiteral("%1, %2 %3 %4 %5 GMT")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(utc.time().toString(QStringLiteral("hh:mm:ss")));
}

QString UpYun::md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString UpYun::md5Hex(const QString &latin1Text)
{
    return md5Hex(latin1Text.toLatin1());
}

void UpYun::setTransferTimeout(int milliseconds)
{
    g_transferTimeoutMs = milliseconds;
}

int UpYun::transferTimeout()
{
    return g_transferTimeoutMs;
}

void UpYun::setClock(std::function<QDateTime()> c)
{
    testClock() = std::move(c);
}

QNetworkRequest UpYun::requestFor(const QString &storagePath) const
{
    // HTTPS unless the setting says "http://"; an unusable setting gives an
    // empty base and so a URL no request follows.
    QNetworkRequest request(QUrl(m_apiBase + QLatin1Char('/') + m_bucket + storagePath));
    request.setTransferTimeout(g_transferTimeoutMs);
    vlTrustStore::apply(request);
    return request;
}

void UpYun::sign(QNetworkRequest &request, const QByteArray &method, const QString &storagePath,
                 qint64 bodySize) const
{
    // The URI as the service sees it: the bucket path the site chose.
    const QString uri = QLatin1Char('/') + m_bucket + storagePath;
    const QString date = gmtDate(testClock() ? testClock()() : QDateTime::currentDateTimeUtc());
    request.setRawHeader("Date", date.toLatin1());
    const QString signature
        = md5Hex(QString::fromLatin1(method) + QLatin1Char('&') + uri + QLatin1Char('&') + date
                 + QLatin1Char('&') + QString::number(bodySize) + QLatin1Char('&') + m_passwordDigest);
    request.setRawHeader("Authorization",
                         (QStringLiteral("UpYun ") + m_operatorName + QLatin1Char(':') + signature).toUtf8());
}

bool UpYun::upload(const QString &storagePath, const QByteArray &data, bool makeFolders)
{
    QNetworkRequest request = requestFor(storagePath);
    if (!m_contentMd5.isEmpty())
        request.setRawHeader("Content-Md5", m_contentMd5.toLatin1());
    if (makeFolders)
        request.setRawHeader("mkdir", "true");
    sign(request, "POST", storagePath, data.size());
    // The service has always been sent this type; naming it keeps Qt from warning.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));

    m_done = false;
    m_httpStatus = 0;
    m_httpReason.clear();
    m_errorBody.clear();
    if (m_limit) {
        // Streamed as the limit allows; the length is named up front, since
        // a streamed body has none Qt could take.
        auto *body = new vlThrottledBody(data, m_limit);
        request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        m_reply = m_network->post(request, body);
        body->setParent(m_reply);
    } else {
        m_reply = m_network->post(request, data);
    }
    connect(m_reply, &QNetworkReply::finished, this, &UpYun::slot_replay);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &UpYun::slot_uploadProgress);
    return true;
}

void UpYun::fileInfo(const QString &storagePath)
{
    QNetworkRequest request = requestFor(storagePath);
    sign(request, "HEAD", storagePath, 0);
    QNetworkReply *reply = m_network->head(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool known = false;
        const qint64 size = reply->rawHeader("x-upyun-file-size").toLongLong(&known);
        emit sig_fileInfo(status, known ? size : -1);
    });
}

void UpYun::slot_uploadProgress(qint64 sent, qint64 total)
{
    // Qt reports (0, 0) once the body is gone; that is no progress to show.
    if (total <= 0)
        return;
    emit sig_uploadProgress(sent, total);
}

void UpYun::slot_replay()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply == m_reply)
        m_reply = nullptr;
    m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_httpReason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Errors below 100 are the connection's (closed, timed out, cut off): an
    // answer cut short is no answer, whatever its status line said.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        m_httpStatus = 0;
    // What the service says about a refusal is kept for the failure's cause.
    m_errorBody = reply->read(4096);
    if (reply->error() != QNetworkReply::NoError) {
        finish(false);
        return;
    }
    // An accepted upload is answered with an empty body.
    finish(m_errorBody.isEmpty());
}

void UpYun::slot_error(QNetworkReply::NetworkError code)
{
    if (code != QNetworkReply::NoError)
        finish(false);
}

void UpYun::finish(bool accepted)
{
    if (m_done)
        return;
    m_done = true;
    emit sig_done(accepted);
}
