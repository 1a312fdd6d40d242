#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class vlQueryString;

// One planned misbehaviour for the requests of a target.
struct vlFaultRule
{
    enum class Action {
        Fail, // HTTP status (500 unless chosen) with a short body
        Empty, // 200 with an empty body
        Value, // 200 with a chosen value in the endpoint's reply form
        Body, // 200 with a chosen body, in the reply code page
        Delay, // the normal answer, late
        Drop, // connection closed without an answer
        Truncate, // answer cut off in the middle
        Stall, // no answer at all
        Late // answer cut off at once, the request handled `delayMs` later (a slow site)
    };

    int id = 0;
    QString target; // endpoint file name, "storage", "page" or "*"
    QByteArray method; // only requests of this method; empty: any
    Action action = Action::Fail;
    int remaining = 1; // requests still to hit; -1: until cleared
    int status = 500;
    QString body;
    QByteArray retryAfter; // a fail's "Retry-After" header; empty: none
    qint64 value = 0;
    int delayMs = 0;
    bool process = false; // handle the request normally first, then misbehave
    double chance = 1.0; // each matching request is hit with this chance
    quint64 seed = 1; // of the rule's own random sequence, so a run can be repeated
    quint64 draws = 0; // how far along that sequence the rule is

    static QString actionName(Action action);
    QJsonObject toJson() const;
};

// The list of planned faults. Rules are used in the order they were added; a
// request takes one hit from the first rule whose target names it.
class vlFaultInjector
{
public:
    // Adds a rule from the admin query; false with a message when it is not valid.
    bool add(const vlQueryString &query, const QStringList &targets, QString *error, int *id);
    std::optional<vlFaultRule> take(const QString &target, const QByteArray &method);

    // A slow link: request bytes are read no faster than this many bytes per
    // second, shared by all connections, so a sender's bytes in flight move
    // at the link's speed and each answer comes once its body has passed.
    // 0 turns it off.
    void setThrottle(qint64 bytesPerSecond);
    qint64 throttle() const { return m_throttle; }
    // How long to wait before reading more after `bytes` were read now.
    int throttleDelayMs(qint64 bytes);
    // A network outage: for `ms` milliseconds from now every connection that
    // brings a request (other than the admin interface's) is closed without
    // an answer. 0 ends it.
    void setOutage(qint64 ms);
    bool inOutage() const;
    void clear();
    QJsonArray toJson() const;

private:
    QList<vlFaultRule> m_rules;
    int m_nextId = 1;
    qint64 m_throttle = 0;
    QElapsedTimer m_clock;
    qint64 m_linkFreeAtMs = 0;
    QElapsedTimer m_outageClock;
    qint64 m_outageMs = 0;
};
