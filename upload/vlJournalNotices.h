#pragma once

#include <QCoreApplication>
#include <QString>

class vlUploadJournal;

// What the user is told, once, when the upload history cannot be used: a
// file that had to be replaced at start, or steps that cannot be written.
// Each sentence also goes into the error log.
class vlJournalNotices
{
    Q_DECLARE_TR_FUNCTIONS(vlJournalNotices)
public:
    // Empty when the file opened as it was.
    static QString atOpening(const vlUploadJournal &journal);
    // A step could not be written while a run went on.
    static QString writeFailed(const QString &problem);
    // A run cannot start.
    static QString cannotStart(const QString &problem);
    static void log(const QString &text);
};
