/*
 * Builds the dev site from options and a data folder, then routes each request. Admin paths go
 * straight to the admin API; others become a site endpoint, "storage" or "page" target. The fault
 * injector may supply a rule that delays, replaces or breaks the answer while the site may still
 * process the request underneath, and each non-admin request is logged with both what the site did
 * and what was sent. handle relies on the objects init creates, so init must succeed first.
 */
#include "tools/devsite/vlSiteRouter.h"

#include "tools/devsite/vlAdminApi.h"
#include "tools/devsite/vlDevDatabase.h"
#include "tools/devsite/vlFaultInjector.h"
#include "tools/devsite/vlHtmlPages.h"
#include "tools/devsite/vlQueryString.h"
#include "tools/devsite/vlRequestLog.h"
#include "tools/devsite/vlSiteEndpoints.h"
#include "tools/devsite/vlStorageService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QTimer>

#include <cstdio>

namespace {

const QByteArray sitePrefix = "/uploadClient/";
const QByteArray adminPrefix = "/_admin/";

QString randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString s;
    for (int i = 0; i < 20; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet)) - 1)]);
    return s;
}

} // namespace

vlSiteRouter::vlSiteRouter(const vlDevOptions &options, const QString &dataDir)
    : m_options(options)
    , m_dataDir(dataDir)
{
}

vlSiteRouter::~vlSiteRouter() = default;

QString vlSiteRouter::spillDir() const
{
    return m_dataDir + QStringLiteral("/tmp");
}

bool vlSiteRouter::init(QString *error)
{
    if (!QDir().mkpath(m_dataDir) || !QDir().mkpath(spillDir())) {
        *error = QStringLiteral("cannot make the data folder %1").arg(m_dataDir);
        return false;
    }
    // Bodies left over from a crash.
    const QStringList leftovers = QDir(spillDir()).entryList({QStringLiteral("body-*")}, QDir::Files);
    for (const QString &f : leftovers)
        QFile::remove(spillDir() + QLatin1Char('/') + f);

    m_db = std::make_unique<vlDevDatabase>();
    if (!m_db->open(m_dataDir + QStringLiteral("/devsite.sqlite"), error))
        return false;
    // Init fails as a whole when any configured member cannot be added.
    for (const vlMemberSeed &m : std::as_const(m_options.members)) {
        if (m_db->seedMember(m.email, m.password) <= 0) {
            *error = QStringLiteral("cannot add the member %1").arg(m.email);
            return false;
        }
    }

    // No built-in operator password: one is made per data folder unless given.
    m_operatorPassword = m_options.operatorPassword;
    // Precedence: the option, then the password stored in the database, then a new random one that
    // is stored so later starts with this folder reuse it.
    if (m_operatorPassword.isEmpty()) {
        m_operatorPassword = m_db->setting(QStringLiteral("operatorPassword"));
        if (m_operatorPassword.isEmpty()) {
            m_operatorPassword = randomPassword();
            if (!m_db->setSetting(QStringLiteral("operatorPassword"), m_operatorPassword)) {
                *error = QStringLiteral("cannot keep the operator password");
                return false;
            }
        }
    }

    // Any codec option other than "gbk" selects UTF-8.
    QTextCodec *codec = QTextCodec::codecForName(m_options.codec == QLatin1String("gbk") ? "GBK" : "UTF-8");
    if (!codec) {
        *error = QStringLiteral("no text codec for %1").arg(m_options.codec);
        return false;
    }

    m_log = std::make_unique<vlRequestLog>();
    m_faults = std::make_unique<vlFaultInjector>();
    m_storage = std::make_unique<vlStorageService>(
        *m_db, m_dataDir + QStringLiteral("/storage/") + m_options.bucket, m_options.bucket,
        m_options.operatorName, m_operatorPassword);
    m_site = std::make_unique<vlSiteEndpoints>(*m_db, *m_storage, codec, m_options.bucket,
                                               m_options.operatorName, m_operatorPassword);
    m_pages = std::make_unique<vlHtmlPages>(*m_db, *m_storage);

    // These are the target names fault rules may name: the eight endpoints, "storage" and "page".
    QStringList targets = vlSiteEndpoints::endpointNames();
    targets << QStringLiteral("storage") << QStringLiteral("page");
    const QJsonObject info {{QStringLiteral("bucket"), m_options.bucket},
                            {QStringLiteral("operator"), m_options.operatorName},
                            {QStringLiteral("codec"), m_options.codec},
                            {QStringLiteral("dataDir"), m_dataDir},
                            {QStringLiteral("targets"), QJsonArray::fromStringList(targets)}};
    m_admin = std::make_unique<vlAdminApi>(*m_log, *m_faults, *m_db, targets, info);
    return true;
}

namespace {

// What an outage does to a request: the connection closes unanswered. Logged
// with fault id -1.
vlFaultRule outageDrop()
{
    vlFaultRule rule;
    rule.id = -1;
    rule.action = vlFaultRule::Action::Drop;
    return rule;
}

} // namespace

vlHttpResponse vlSiteRouter::faultResponse(const vlFaultRule &rule, const QString &target) const
{
    vlHttpResponse r;
    switch (rule.action) {
    case vlFaultRule::Action::Fail:
        r = vlHttpResponse::text(rule.status, rule.body.toUtf8());
        if (!rule.retryAfter.isEmpty())
            r.setHeader("Retry-After", rule.retryAfter);
        break;
    case vlFaultRule::Action::Empty:
        r = vlHttpResponse::text(200, QByteArray(), "text/html");
        break;
    case vlFaultRule::Action::Value:
        // The value goes out as the endpoint itself would answer it, e.g. -5 on newPhoto.jsp looks
        // like a FileNotStored refusal.
        r = m_site->valueReply(target, rule.value);
        break;
    case vlFaultRule::Action::Body:
        r = m_site->reply(rule.body);
        break;
    case vlFaultRule::Action::Delay:
        break; // not reached: a delay keeps the normal answer
    case vlFaultRule::Action::Drop:
        // A default response with Drop delivery sends no status or body, so the log records status
        // 0.
        r.delivery = vlHttpResponse::Delivery::Drop;
        break;
    // Cut after the answer began: a connection closed before any byte of it
    // would have the client's HTTP stack send the request again by itself.
    case vlFaultRule::Action::Late:
    case vlFaultRule::Action::Truncate:
        r = vlHttpResponse::text(200, "this answer is cut off before its end\n");
        r.delivery = vlHttpResponse::Delivery::Truncate;
        break;
    case vlFaultRule::Action::Stall:
        r.delivery = vlHttpResponse::Delivery::Stall;
        break;
    }
    return r;
}

vlHttpResponse vlSiteRouter::handle(vlHttpRequest &request)
{
    // Admin requests bypass faults and the request log entirely.
    if (request.path == "/_admin" || request.path.startsWith(adminPrefix))
        return m_admin->handle(request);

    QString target = QStringLiteral("page");
    // A site path keeps its remainder as the target, e.g. "/uploadClient/login.jsp" becomes
    // "login.jsp"; an unknown remainder still becomes a target and gets a 404 below.
    if (request.path.startsWith(sitePrefix))
        target = QString::fromUtf8(request.path.mid(sitePrefix.size()));
    else if (m_storage->handlesPath(request.path))
        target = QStringLiteral("storage");

    // During an outage nothing reaches the site, and no planned fault is used up.
    const bool outage = m_faults->inOutage();
    const std::optional<vlFaultRule> fault
        = outage ? std::optional<vlFaultRule>(outageDrop()) : m_faults->take(target, request.method);
    // A Delay rule only postpones the normal answer; every other action replaces it.
    const bool replaced = fault && fault->action != vlFaultRule::Action::Delay;

    vlHttpResponse response;
    // The site runs when its answer is kept or when the rule asks for processing, so a replaced
    // answer can still leave a registered photo behind.
    if (!replaced || fault->process) {
        if (target == QLatin1String("storage")) {
            response = m_storage->handle(request);
        } else if (target == QLatin1String("page")) {
            response = m_pages->handle(request);
        } else if (!vlSiteEndpoints::endpointNames().contains(target)) {
            response = vlHttpResponse::error(404, "no such page");
        } else if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
            response = vlHttpResponse::error(405, "method not allowed");
        } else {
            response = m_site->handle(target, vlQueryString(request.rawQuery));
        }
    }
    // What the site did stays in the log even when a fault replaces its answer.
    const QString registration = response.registration;
    // handledStatus is 0 exactly when the site never ran, which tells a test that the fault kept
    // the request away.
    const int handledStatus = !replaced || fault->process ? response.status : 0;
    if (replaced)
        response = faultResponse(*fault, target);
    if (fault)
        response.delayMs = fault->delayMs;
    if (fault && fault->action == vlFaultRule::Action::Late) {
        // A slow site finishing a request whose client is gone: the
        // connection is cut now, the request takes effect later.
        response.delayMs = 0;
        // Only site endpoints are run again later; a Late rule on storage or a page just cuts the
        // connection. The later run's answer is discarded, and the query is copied into the lambda
        // because the request is gone by then.
        if (vlSiteEndpoints::endpointNames().contains(target)) {
            QTimer::singleShot(fault->delayMs, [this, target, query = request.rawQuery] {
                m_site->handle(target, vlQueryString(query));
            });
        }
    }

    vlRequestLog::Record record;
    record.target = target;
    record.delayMs = response.delayMs;
    record.faultId = fault ? fault->id : 0;
    record.registration = registration;
    record.handledStatus = handledStatus;
    // A status is logged only when a status line goes out, for Send and Truncate; Drop and Stall
    // leave it 0.
    switch (response.delivery) {
    case vlHttpResponse::Delivery::Send:
        record.delivery = QStringLiteral("send");
        record.status = response.status;
        break;
    case vlHttpResponse::Delivery::Drop:
        record.delivery = QStringLiteral("drop");
        break;
    case vlHttpResponse::Delivery::Truncate:
        record.delivery = QStringLiteral("truncate");
        record.status = response.status;
        break;
    case vlHttpResponse::Delivery::Stall:
        record.delivery = QStringLiteral("stall");
        break;
    }
    m_log->add(std::move(record), request);

    if (m_options.verbose) {
        // Path only: queries carry passwords.
        std::fprintf(stderr, "%s %s -> %d%s\n", request.method.constData(), request.path.constData(),
                     response.status, response.delivery == vlHttpResponse::Delivery::Send ? "" : " (fault)");
        std::fflush(stderr);
    }
    return response;
}

int vlSiteRouter::linkDelayMs(qint64 bytes)
{
    // The delay for sending this many bytes comes from the fault injector's throttle setting.
    return m_faults->throttleDelayMs(bytes);
}
