#include "update/vlCurlFtp.h"

#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"

#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

std::atomic<int> g_stallTimeoutMs {60000};
constexpr int pollMs = 1;

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

CURLM *multiOf(void *p)
{
    return static_cast<CURLM *>(p);
}

CURL *easyOf(void *p)
{
    return static_cast<CURL *>(p);
}

} // namespace

void vlCurlFtp::setStallTimeoutMs(int ms)
{
    g_stallTimeoutMs.store(ms);
}

int vlCurlFtp::stallTimeoutMs()
{
    return g_stallTimeoutMs.load();
}

vlCurlFtp::vlCurlFtp(const QString &host, int port, const QString &user, const QString &password, bool secure,
                     const QByteArray &caBundle)
    : m_base("ftp://" + (host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : host.toUtf8()) + ':'
             + QByteArray::number(port) + '/')
    , m_user(user.toUtf8())
    , m_password(password.toUtf8())
    , m_caBundle(caBundle)
{
    // curl's global set-up is not safe to run on two threads at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
    CURL *e = easyOf(m_easy);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    findProxy();
    if (m_proxy.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    } else {
        // Through a tunnel (CONNECT) for the control and every data connection,
        // so that explicit TLS and its certificate checks stay end to end.
        curl_easy_setopt(e, CURLOPT_PROXY, m_proxy.constData());
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        if (!m_proxyUser.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
        }
    }
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    // No SIZE command before each file: the listing gave the sizes, and the
    // caller checks what arrived against them.
    curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &vlCurlFtp::writeCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &vlCurlFtp::progressCallback);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (secure) {
        // "ftp://" with TLS required: explicit TLS, as "ftps://" means in our
        // settings (curl's own "ftps://" would be implicit TLS on port 990).
        curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_blob blob {m_caBundle.data(), size_t(m_caBundle.size()), CURL_BLOB_NOCOPY};
        if (!m_caBundle.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
}

void vlCurlFtp::findProxy()
{
    const QList<QNetworkProxy> proxies
        = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QString::fromUtf8(m_base))));
    if (proxies.isEmpty() || proxies.constFirst().type() != QNetworkProxy::HttpProxy)
        return;
    const QNetworkProxy &proxy = proxies.constFirst();
    m_proxyName = proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
    const QString host = proxy.hostName().contains(QLatin1Char(':'))
        ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']')
        : proxy.hostName();
    m_proxy = "http://" + host.toUtf8() + ':' + QByteArray::number(proxy.port());
    m_proxyUser = proxy.user().toUtf8();
    m_proxyPassword = proxy.password().toUtf8();
    // The password the user gave this proxy for the site's requests.
    const vlIniParser ini(vlIniParser::systemIniPath());
    const QString section = QStringLiteral("proxy");
    if (m_proxyUser.isEmpty() && ini.readString(section, QStringLiteral("host")) == m_proxyName) {
        m_proxyUser = ini.readString(section, QStringLiteral("user")).toUtf8();
        m_proxyPassword
            = vlProtectedPassword::reveal(ini.readString(section, QStringLiteral("password"))).toUtf8();
    }
}

vlCurlFtp::~vlCurlFtp()
{
    curl_easy_cleanup(easyOf(m_easy));
    curl_multi_cleanup(multiOf(m_multi));
}

void vlCurlFtp::cancel()
{
    m_cancel.store(true);
    curl_multi_wakeup(multiOf(m_multi));
}

size_t vlCurlFtp::writeCallback(char *data, size_t size, size_t count, void *self)
{
    auto *ftp = static_cast<vlCurlFtp *>(self);
    const size_t n = size * count;
    if (ftp->m_sink && !(*ftp->m_sink)(data, qsizetype(n))) {
        ftp->m_sinkFailed = true;
        return 0; // anything short of n fails the transfer
    }
    return n;
}

int vlCurlFtp::progressCallback(void *self, long long, long long dlnow, long long, long long)
{
    auto *ftp = static_cast<vlCurlFtp *>(self);
    if (dlnow != ftp->m_lastBytes) {
        ftp->m_lastBytes = dlnow;
        ftp->m_lastMovedMs = nowMs();
    }
    // Told at every call, moved or not, so that a receiver that tells its
    // own watchers only now and then still gets to tell the last figure.
    if (ftp->m_progress && *ftp->m_progress)
        (*ftp->m_progress)(dlnow);
    return ftp->m_cancel.load() ? 1 : 0;
}

vlCurlFtp::Result vlCurlFtp::fetch(const QByteArray &path, const char *command, const Sink &sink,
                                   const Progress &progress)
{
    m_error.clear();
    m_replyCode = 0;
    m_tlsProblem.reset();
    m_proxyRefusal = 0;
    if (m_cancel.load())
        return Cancelled;
    CURL *e = easyOf(m_easy);
    CURLM *m = multiOf(m_multi);
    const QByteArray url = m_base + path;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    const long stallMs = g_stallTimeoutMs.load();
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, stallMs);
    m_sink = &sink;
    m_progress = &progress;
    m_sinkFailed = false;
    m_lastBytes = -1;
    m_lastMovedMs = nowMs();

    curl_multi_add_handle(m, e);
    Result result = Failed;
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(m, &running);
        if (mc != CURLM_OK) {
            m_error = QString::fromUtf8(curl_multi_strerror(mc));
            break;
        }
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(m, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                code = msg->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (m_cancel.load()) {
            result = Cancelled;
            break;
        }
        if (nowMs() - m_lastMovedMs > stallMs) {
            result = Stalled;
            m_error = QStringLiteral("no progress for %1 ms").arg(stallMs);
            break;
        }
        // Short: while it opens a passive data connection, curl does not hand
        // that socket to the wait, so only the time-out ends the wait then.
        curl_multi_poll(m, nullptr, 0, pollMs, nullptr);
    }
    // Taking the handle out in the middle of a transfer closes its connection;
    // a finished one goes back to the multi handle's pool for the next command.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &m_replyCode);
    long verifyResult = 0;
    curl_easy_getinfo(e, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    long connectCode = 0;
    curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_multi_remove_handle(m, e);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    m_sink = nullptr;
    m_progress = nullptr;

    if (done) {
        if (code == CURLE_OK)
            return Ok;
        if (m_sinkFailed)
            result = SinkFailed;
        else if (code == CURLE_ABORTED_BY_CALLBACK && m_cancel.load())
            result = Cancelled;
        else
            result = Failed;
        if (!m_proxy.isEmpty() && connectCode >= 300)
            m_proxyRefusal = connectCode;
        if (code == CURLE_PEER_FAILED_VERIFICATION)
            m_tlsProblem = vlTlsProblem::fromVerifyResult(verifyResult);
        else if (code == CURLE_USE_SSL_FAILED || code == CURLE_SSL_CONNECT_ERROR)
            m_tlsProblem = vlTlsProblem::Kind::NoTls;
        // curl's own words: the URL it may quote holds no credentials.
        m_error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    if (m_replyCode)
        m_error += QStringLiteral(" (reply %1)").arg(m_replyCode);
    return result;
}
