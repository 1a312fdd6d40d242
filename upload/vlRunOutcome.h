#pragma once

#include "upload/vlFailureCause.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class QWidget;

// The end of a run as the user sees it: one error log line per photo that
// did not go up (its cause by name and in words), then the completion dialog
// (whose choices open site pages) or the failure dialog, which groups the
// failed photos by cause.
class vlRunOutcome
{
    Q_DECLARE_TR_FUNCTIONS(vlRunOutcome)
public:
    struct Failure
    {
        QString source;
        vlFailureCause cause = vlFailureCause::None;
        QString detail; // what the other side said, if anything
    };

    static void logFailures(const QList<Failure> &failures);
    // Shows the outcome; true when the user asks to upload the failed photos again.
    static bool show(QWidget *parent, int succeeded, int failed, const QString &albumName,
                     const QList<Failure> &failures, bool accountMissing);
};
