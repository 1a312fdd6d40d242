/*
 * Serves the "/_admin/" endpoints to loopback peers only, answering each request with compact
 * JSON. handle joins the query string and any form-encoded POST body into one vlQueryString. It
 * then strips the "/_admin/" prefix and dispatches on the rest of the path to the request log, the
 * fault injector or the dev database. All three are held by reference and shared with the rest of
 * the site. Failures come back as {"ok":false,"error":...} with an HTTP status, and plain actions
 * answer {"ok":true}.
 */
#include "tools/devsite/vlAdminApi.h"

#include "tools/devsite/vlDevDatabase.h"
#include "tools/devsite/vlFaultInjector.h"
#include "tools/devsite/vlQueryString.h"
#include "tools/devsite/vlRequestLog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

vlHttpResponse jsonReply(const QJsonObject &o, int status = 200)
{
    return vlHttpResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

vlHttpResponse jsonReply(const QJsonArray &a)
{
    return vlHttpResponse::json(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

vlHttpResponse failure(int status, const QString &message)
{
    return jsonReply(QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

vlHttpResponse success()
{
    return jsonReply(QJsonObject {{QStringLiteral("ok"), true}});
}

// There are three outcomes: nullopt when the key is absent, the parsed number when it parses, and
// otherwise *bad set to true while the value (then 0) is still returned. Callers must therefore
// test bad before using the result.
std::optional<qint64> optionalId(const vlQueryString &q, const QString &key, bool *bad)
{
    if (!q.contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 v = q.value(key).toLongLong(&ok);
    if (!ok)
        *bad = true;
    return v;
}

} // namespace

vlAdminApi::vlAdminApi(vlRequestLog &log, vlFaultInjector &faults, vlDevDatabase &db, QStringList targets,
                       QJsonObject info)
    : m_log(log)
    , m_faults(faults)
    , m_db(db)
    , m_targets(std::move(targets))
    , m_info(std::move(info))
{
}

vlHttpResponse vlAdminApi::handle(const vlHttpRequest &request)
{
    // Checked first, so a non-loopback peer gets 403 whatever method or path it sends.
    if (!request.peer.isLoopback())
        return failure(403, QStringLiteral("the admin interface answers loopback peers only"));
    if (request.method != "GET" && request.method != "POST")
        return failure(405, QStringLiteral("GET or POST"));

    // Parameters come in the query, or form-encoded in a POST body.
    QByteArray params = request.rawQuery;
    // The body is appended after the query with '&' between them, so keys from both reach
    // vlQueryString. The size limit is inclusive: 65536 bytes pass and 65537 get 413.
    if (request.method == "POST" && request.body->size() > 0) {
        if (request.body->size() > 64 * 1024)
            return failure(413, QStringLiteral("parameters too large"));
        if (!params.isEmpty())
            params += '&';
        params += request.body->bytes();
    }
    const vlQueryString q(params);
    // sizeof counts the terminating NUL, so sizeof("/_admin/") - 1 is 8 and mid drops exactly that
    // prefix; "/_admin/faults" becomes "faults". The path is expected to start with the prefix.
    const QByteArray what = request.path.mid(int(sizeof("/_admin/")) - 1);

    if (what == "requests") {
        bool ok = true;
        // An absent 'since' means 0, while a present but non-numeric one clears ok and is refused.
        const qint64 since
            = q.contains(QStringLiteral("since")) ? q.value(QStringLiteral("since")).toLongLong(&ok) : 0;
        if (!ok)
            return failure(400, QStringLiteral("'since' wants a number"));
        return jsonReply(m_log.toJson(since));
    }
    if (what == "reset-requests") {
        m_log.clear();
        return success();
    }
    if (what == "fault") {
        QString error;
        int id = 0;
        if (!m_faults.add(q, m_targets, &error, &id))
            return failure(400, error);
        return jsonReply(QJsonObject {{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}});
    }
    if (what == "throttle") {
        bool ok = false;
        const qint64 rate = q.value(QStringLiteral("rate")).toLongLong(&ok);
        if (!ok || rate < 0)
            return failure(400, QStringLiteral("'rate' wants bytes per second, 0 or more"));
        m_faults.setThrottle(rate);
        return success();
    }
    if (what == "outage") {
        bool ok = false;
        const qint64 ms = q.value(QStringLiteral("ms")).toLongLong(&ok);
        // The upper bound 3600 * 1000 is one hour in milliseconds, and 0 passes the check.
        if (!ok || ms < 0 || ms > 3600 * 1000)
            return failure(400, QStringLiteral("'ms' wants milliseconds, 0 to 3600000"));
        m_faults.setOutage(ms);
        return success();
    }
    if (what == "faults")
        return jsonReply(m_faults.toJson());
    if (what == "clear-faults") {
        m_faults.clear();
        return success();
    }
    if (what == "members")
        return jsonReply(m_db.membersJson());
    if (what == "albums" || what == "photos") {
        bool bad = false;
        // "albums" filters by the 'member' key and "photos" by the 'album' key. Without the key
        // the id is nullopt and the database lists every row.
        const auto id
            = optionalId(q, what == "albums" ? QStringLiteral("member") : QStringLiteral("album"), &bad);
        if (bad)
            return failure(400, QStringLiteral("the id wants a number"));
        return jsonReply(what == "albums" ? m_db.albumsJson(id) : m_db.photosJson(id));
    }
    if (what == "registrations")
        return jsonReply(m_db.registrationsJson());
    if (what == "info")
        return jsonReply(m_info);
    return failure(404, QStringLiteral("unknown admin path; see tools/devsite/README.md"));
}
