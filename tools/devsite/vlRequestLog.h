#pragma once

#include "tools/devsite/vlHttpRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <deque>

// What arrived, in order, for tests to look at: everything of a request but
// its body, of which the size and MD5 are kept.
class vlRequestLog
{
public:
    struct Record
    {
        qint64 seq = 0;
        QDateTime time; // when it was answered
        QDateTime started; // when its head came, before its body
        QByteArray method;
        QByteArray path;
        QByteArray query;
        QList<vlHttpHeader> headers;
        bool secure = false;
        qint64 bodySize = 0;
        QByteArray bodyMd5;
        QString target; // endpoint, "storage" or "page"
        int status = 0; // status sent; 0 when nothing was sent
        QString delivery; // "send", "drop", "truncate" or "stall"
        int delayMs = 0;
        int faultId = 0; // the fault rule that hit it, 0 for none
        QString registration; // newPhoto.jsp handled: "registered", "duplicate", ...
        int handledStatus = 0; // the status the site or storage answered itself; 0 when a fault kept it away
    };

    // The oldest records go beyond this many.
    static constexpr qsizetype capacity = 100000;

    void add(Record record, const vlHttpRequest &request);
    void clear();
    // The records with a sequence number above since.
    QJsonArray toJson(qint64 since = 0) const;

    static QString text(const QByteArray &bytes);

private:
    std::deque<Record> m_records;
    qint64 m_nextSeq = 1;
};
