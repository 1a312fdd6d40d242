#pragma once

#include "upload/vlUploadJournal.h"

#include <QSet>

class QSqlDatabase;

// Reads photos and their steps back from the upload history's tables.
class vlJournalReader
{
public:
    // The photos of the runs not closed, each at its latest step (see
    // vlUploadJournal::interrupted()).
    static QList<vlJournalPhoto> interrupted(const QSqlDatabase &db);
    // Every step of a run's photo, oldest first.
    static QList<vlJournalPhoto::Step> steps(const QSqlDatabase &db, qint64 run, const QString &source);
    // A step whose photo is still on its way (sending, stored, being
    // registered): the run must stay open for it.
    static bool isPending(vlJournalPhoto::Step step);
    // Photos whose latest step anywhere is Aside (closed runs too).
    static QSet<QString> keptAside(const QSqlDatabase &db);
    // The run's photos whose latest step anywhere is pending; none when the
    // query failed.
    static std::optional<QStringList> pendingSources(const QSqlDatabase &db, qint64 run);
    static std::optional<vlUploadJournal::Baseline> latestBaseline(const QSqlDatabase &db,
                                                                   const QString &albumId);
    // Steps of that kind into the album after that step.
    static int countSince(const QSqlDatabase &db, vlJournalPhoto::Step step, const QString &albumId,
                          qint64 afterSeq);
};
