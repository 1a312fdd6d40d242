#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "update/vlFtpListing.h"

// What an update fetches from a listing: the plain files whose names may be
// saved, each once, with their listed sizes. The listing as a whole is
// refused when its files together pass the largest update allowed or the
// free space of the target folder; the sum never overflows, whatever sizes a
// server lists.
class vlUpdatePlan
{
public:
    struct File
    {
        QByteArray raw; // the name as listed, sent back as it came
        QString name; // the readable name, saved under
        qint64 size = 0;
    };

    // `freeBytes` < 0: the free space is not known and does not limit.
    vlUpdatePlan(const QList<vlFtpEntry> &entries, qint64 maxBytes, qint64 freeBytes);

    const QList<File> &files() const { return m_files; }
    // The sum of the files' sizes; valid when the plan is not refused.
    qint64 totalBytes() const { return m_total; }
    // Lines for the error log: the entries that were skipped and why.
    const QStringList &notes() const { return m_notes; }
    // Empty when the files may be fetched; otherwise why none may be.
    const QString &refusal() const { return m_refusal; }

private:
    QList<File> m_files;
    qint64 m_total = 0;
    QStringList m_notes;
    QString m_refusal;
};
