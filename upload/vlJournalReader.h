#pragma once

#include "upload/vlUploadJournal.h"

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
};
