/*
 * Keeps an ordered list of planned faults built from admin query strings, plus a shared slow-link
 * schedule and a timed outage. add checks a query and appends a rule with a fresh id. take is
 * asked for each request with its target and method, and returns a copy of the first rule that
 * matches, using up one of its hits. toJson lists the rules still pending. clear removes the rules
 * and ends any outage but leaves the throttle, and ids keep growing across it.
 */
#include "tools/devsite/vlFaultInjector.h"

#include "tools/devsite/vlQueryString.h"

#include <QJsonObject>

#include <limits>

namespace {

struct ActionName
{
    vlFaultRule::Action action;
    const char *name;
};

// The one table linking actions to their query names, used both to parse 'action' and to name
// actions in JSON.
constexpr ActionName actionNames[] = {
    {vlFaultRule::Action::Fail, "fail"},         {vlFaultRule::Action::Empty, "empty"},
    {vlFaultRule::Action::Value, "value"},       {vlFaultRule::Action::Body, "body"},
    {vlFaultRule::Action::Delay, "delay"},       {vlFaultRule::Action::Drop, "drop"},
    {vlFaultRule::Action::Truncate, "truncate"}, {vlFaultRule::Action::Stall, "stall"},
    {vlFaultRule::Action::Late, "late"},
};

// A missing key is not an error and leaves *out untouched, so callers preset the default; spaces
// around the number are ignored.
bool readInt(const vlQueryString &query, const QString &key, qint64 min, qint64 max, qint64 *out,
             QString *error)
{
    if (!query.contains(key))
        return true;
    bool ok = false;
    const qint64 v = query.value(key).trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max) {
        *error = QStringLiteral("'%1' wants a number from %2 to %3").arg(key).arg(min).arg(max);
        return false;
    }
    *out = v;
    return true;
}

} // namespace

QString vlFaultRule::actionName(Action action)
{
    for (const ActionName &a : actionNames)
        if (a.action == action)
            return QString::fromLatin1(a.name);
    return {};
}

// seed and draws are left out, so the listing does not show how far a chance rule has drawn.
QJsonObject vlFaultRule::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("target"), target);
    o.insert(QStringLiteral("method"), QString::fromLatin1(method));
    o.insert(QStringLiteral("action"), actionName(action));
    o.insert(QStringLiteral("remaining"), remaining);
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("body"), body);
    o.insert(QStringLiteral("retryAfter"), QString::fromLatin1(retryAfter));
    o.insert(QStringLiteral("value"), value);
    o.insert(QStringLiteral("delay"), delayMs);
    o.insert(QStringLiteral("process"), process);
    o.insert(QStringLiteral("chance"), chance);
    return o;
}

bool vlFaultInjector::add(const vlQueryString &query, const QStringList &targets, QString *error, int *id)
{
    vlFaultRule rule;
    rule.target = query.value(QStringLiteral("target"));
    // '*' is accepted besides the caller's names; any other target, an absent one included, must
    // be in the list.
    if (rule.target != QLatin1String("*") && !targets.contains(rule.target)) {
        *error = QStringLiteral("unknown target '%1'; one of: *, %2")
                     .arg(rule.target, targets.join(QStringLiteral(", ")));
        return false;
    }
    const QString action = query.value(QStringLiteral("action"));
    bool known = false;
    for (const ActionName &a : actionNames) {
        if (action == QLatin1String(a.name)) {
            rule.action = a.action;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown action '%1'; one of: fail, empty, value, body, delay, drop, "
                                "truncate, stall, late")
                     .arg(action);
        return false;
    }

    // Defaults for absent keys: one hit, status 500, no delay, value 0. The ranges keep count,
    // status and delay within int for the casts below.
    qint64 count = 1, status = 500, delay = 0, value = 0;
    if (!readInt(query, QStringLiteral("count"), -1, 1000000, &count, error)
        || !readInt(query, QStringLiteral("status"), 200, 599, &status, error)
        || !readInt(query, QStringLiteral("delay"), 0, 3600 * 1000, &delay, error)
        || !readInt(query, QStringLiteral("value"), std::numeric_limits<qint64>::min(),
                    std::numeric_limits<qint64>::max(), &value, error))
        return false;
    // -1, readInt's minimum, is the only negative count allowed and means the rule is never used
    // up.
    if (count == 0) {
        *error = QStringLiteral("'count' must not be 0 (-1: until cleared)");
        return false;
    }
    if (rule.action == vlFaultRule::Action::Value && !query.contains(QStringLiteral("value"))) {
        *error = QStringLiteral("action 'value' wants 'value'");
        return false;
    }
    if ((rule.action == vlFaultRule::Action::Delay || rule.action == vlFaultRule::Action::Late)
        && delay <= 0) {
        *error = QStringLiteral("actions 'delay' and 'late' want 'delay' in milliseconds");
        return false;
    }
    rule.remaining = int(count);
    rule.status = int(status);
    rule.delayMs = int(delay);
    rule.value = value;
    // An absent body gets the default text, but a body given as empty stays empty.
    rule.body = query.contains(QStringLiteral("body")) ? query.value(QStringLiteral("body"))
                                                       : QStringLiteral("Internal Server Error");
    // Upper-cased so "get" matches a request's "GET"; empty matches any method.
    rule.method = query.value(QStringLiteral("method")).trimmed().toUpper().toLatin1();
    // Sent as given, so a test can send any of the forms a server may use.
    const QString retryAfter = query.value(QStringLiteral("retryAfter"));
    // A CR or LF would end the header line early, so it is refused.
    if (retryAfter.contains(QLatin1Char('\r')) || retryAfter.contains(QLatin1Char('\n'))
        || retryAfter.size() > 100) {
        *error = QStringLiteral("'retryAfter' wants one short line");
        return false;
    }
    if (!retryAfter.isEmpty() && rule.action != vlFaultRule::Action::Fail) {
        *error = QStringLiteral("'retryAfter' goes with action 'fail'");
        return false;
    }
    rule.retryAfter = retryAfter.toLatin1();
    if (query.contains(QStringLiteral("chance"))) {
        bool ok = false;
        rule.chance = query.value(QStringLiteral("chance")).trimmed().toDouble(&ok);
        if (!ok || rule.chance <= 0.0 || rule.chance > 1.0) {
            *error = QStringLiteral("'chance' wants a number above 0 and at most 1");
            return false;
        }
    }
    qint64 seed = 1;
    if (!readInt(query, QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max(), &seed, error))
        return false;
    rule.seed = quint64(seed);
    const QString process = query.value(QStringLiteral("process"));
    // Only "1" or "true" switch it on; any other text, "yes" included, leaves it off.
    rule.process = process == QLatin1String("1") || process == QLatin1String("true");
    rule.id = m_nextId++;
    m_rules.append(rule);
    *id = rule.id;
    return true;
}

std::optional<vlFaultRule> vlFaultInjector::take(const QString &target, const QByteArray &method)
{
    // Rules are tried in insertion order. A rule skipped for its target, method or chance lets the
    // next rule consider the request.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        vlFaultRule &rule = m_rules[i];
        if (rule.target != target && rule.target != QLatin1String("*"))
            continue;
        if (!rule.method.isEmpty() && rule.method != method)
            continue;
        // The draw counter advances only after target and method match, so the sequence follows
        // the matching requests alone. The top 53 bits divided by 2^53 give a number in [0, 1),
        // and the rule hits when it is below chance.
        if (rule.chance < 1.0) {
            // A small mixing of seed and draw number: the same rules and
            // requests hit the same requests again.
            quint64 x = rule.seed * 0x9E3779B97F4A7C15ull + ++rule.draws;
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 33;
            if (double(x >> 11) / double(1ull << 53) >= rule.chance)
                continue;
        }
        // The copy is taken before the decrement, so the caller sees remaining as it was before
        // this hit. With count 2, the first take leaves 1 and the second reaches 0 and removes the
        // rule; -1 is never decremented.
        const vlFaultRule hit = rule;
        if (rule.remaining > 0 && --rule.remaining == 0)
            m_rules.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

void vlFaultInjector::clear()
{
    m_rules.clear();
    // Ends an outage along with the rules; the throttle and the id counter stay as they are.
    m_outageMs = 0;
}

void vlFaultInjector::setOutage(qint64 ms)
{
    m_outageMs = ms;
    // The clock restarts, so each call measures from now. A ms of 0 or below ends the outage,
    // since inOutage wants a positive length.
    m_outageClock.start();
}

bool vlFaultInjector::inOutage() const
{
    return m_outageMs > 0 && m_outageClock.elapsed() < m_outageMs;
}

QJsonArray vlFaultInjector::toJson() const
{
    QJsonArray a;
    for (const vlFaultRule &rule : m_rules)
        a.append(rule.toJson());
    return a;
}

void vlFaultInjector::setThrottle(qint64 bytesPerSecond)
{
    // Negative rates clamp to 0, which turns the throttle off; the link schedule starts empty
    // again.
    m_throttle = std::max<qint64>(bytesPerSecond, 0);
    m_clock.start();
    m_linkFreeAtMs = 0;
}

int vlFaultInjector::throttleDelayMs(qint64 bytes)
{
    if (m_throttle <= 0)
        return 0;
    const qint64 now = m_clock.elapsed();
    // All readers share one link. A read's bytes take bytes*1000/rate ms, starting when the link
    // is next free or now, whichever is later. At 1000 B/s, 500 bytes read at 0 ms finish at 500.
    // Another 500 bytes read at 100 ms finish at 1000, so that reader waits 900. Integer division
    // makes reads under rate/1000 bytes cost nothing.
    const qint64 done = std::max(now, m_linkFreeAtMs) + bytes * 1000 / m_throttle;
    m_linkFreeAtMs = done;
    return int(std::min<qint64>(done - now, std::numeric_limits<int>::max()));
}
