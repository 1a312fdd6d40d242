/*
 * Ends a run for the user. logFailures writes one error log line per failed photo. show first
 * tells about a missing storage account, then opens the completion dialog when nothing failed and
 * the failure dialog otherwise.
 */
#include "upload/vlRunOutcome.h"

#include "app/vlErrorLog.h"
#include "site/vlSiteProtocol.h"
#include "upload/vlFailureText.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"
#include "widgets/vlMessageBox.h"

#include <QDateTime>
#include <QDesktopServices>

void vlRunOutcome::logFailures(const QList<Failure> &failures)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const Failure &f : failures) {
        // Each line reads the time, "upload failed:", the source, the cause's name and sentence,
        // then the detail in brackets when there is one.
        QString line = now + QStringLiteral(" upload failed: ") + f.source + QStringLiteral(": ")
            + vlFailureText::name(f.cause) + QStringLiteral(": ") + vlFailureText::sentence(f.cause);
        if (!f.detail.isEmpty())
            line += QStringLiteral(" (") + f.detail + QLatin1Char(')');
        vlErrorLog::instance().writeLine(line);
    }
}

bool vlRunOutcome::show(QWidget *parent, int succeeded, int failed, const QString &albumName,
                        const QList<Failure> &failures, bool accountMissing)
{
    if (accountMissing)
        vlMessageBox::tell(parent,
                           tr("The site did not give the storage account, so no photo could be sent. "
                              "Check the network connection and upload again."));
    // The choice rests on the failed count alone. The completion path never asks for a reupload,
    // so it returns false whatever the user picks.
    if (failed == 0) {
        vlUploadComplete dialog(succeeded, albumName, parent);
        dialog.exec();
        if (dialog.answer() == vlUploadComplete::Visit)
            QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(QStringLiteral("/")));
        else if (dialog.answer() == vlUploadComplete::Print)
            QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(QStringLiteral("/photo/photo_note.jsp")));
        return false;
    }
    // The causes are grouped by vlFailureText before they are described in the dialog.
    QList<vlFailureCause> causes;
    for (const Failure &f : failures)
        causes.append(f.cause);
    vlUploadFailed dialog(parent);
    dialog.setCounts(succeeded, failed);
    dialog.setCauses(vlFailureText::describe(vlFailureText::group(causes)));
    dialog.exec();
    return dialog.answer() == vlUploadFailed::Reupload;
}
