/*
 * Turns the upload journal's state at opening, or the problem text of a failed write or of a run
 * that cannot start, into one translated sentence for the user. log writes a sentence to the error
 * log with the local time in front.
 */
#include "upload/vlJournalNotices.h"

#include "app/vlErrorLog.h"
#include "upload/vlUploadJournal.h"

#include <QDateTime>

QString vlJournalNotices::atOpening(const vlUploadJournal &journal)
{
    // The checks run in this order, and the first that holds decides: another copy at work, a
    // newer file, a lost step log, then a problem at opening. A journal with both a lost step log
    // and an openProblem therefore reports only the lost steps.
    if (journal.isInUseElsewhere())
        return tr("Another copy of the program is working in this folder; this one starts no upload and "
                  "leaves the folder's upload history and kept photos alone.");
    if (journal.isNewer())
        return tr("The upload history (data/history.sqlite) was written by a newer version of the program "
                  "and is left as it is for it; no upload can start with this version.");
    if (!journal.lostStepsIn().isEmpty())
        return tr("The end of the upload history's step log could not be read; it was kept in %1. Photos "
                  "whose "
                  "registration it may have recorded are checked against the album's count first.")
            .arg(journal.lostStepsIn());
    if (journal.openProblem().isEmpty())
        return QString();
    // Here openProblem is not empty: an open journal means a fresh file was started after the old
    // one was moved aside, otherwise there is no usable file at all.
    if (journal.isOpen())
        return tr("The upload history could not be read (%1); it was moved aside to %2 and a new one was "
                  "started.")
            .arg(journal.openProblem(), journal.movedAsideTo());
    return tr("The upload history (data/history.sqlite) could not be opened or made (%1); no upload can "
              "start until it can be written.")
        .arg(journal.openProblem());
}

QString vlJournalNotices::writeFailed(const QString &problem)
{
    return tr("The upload history (data/history.sqlite) could not be written: %1. The photos being sent are "
              "finished; no other photo is started.")
        .arg(problem);
}

QString vlJournalNotices::cannotStart(const QString &problem)
{
    return tr("The upload history (data/history.sqlite) cannot be written: %1. No upload starts until it "
              "can.")
        .arg(problem);
}

void vlJournalNotices::log(const QString &text)
{
    vlErrorLog::instance().writeLine(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(' ')
        + text);
}
