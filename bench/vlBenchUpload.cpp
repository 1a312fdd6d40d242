/*
 * Drives an upload through the application's real main window for the upload benchmarks. It waits
 * until thumbnail loading is over, presses Upload and times the run up to the completion dialog,
 * and creates the target albums on the site with plain HTTP requests.
 */
#include "vlBenchUpload.h"

#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlSiteProtocol.h"
#include "support/vlModalDriver.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "vlBenchCommon.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

void vlBenchUpload::waitForThumbnails(vlFileList *list)
{
    _loadThread *loader = list->threads()->loader();
    // Polls every 5 ms until the loader has nothing queued and no node in progress.
    while (!loader->pendingRequests().isEmpty() || loader->busyNode())
        QTest::qWait(5);
}

double vlBenchUpload::timedRun(vlMainWnd &window, QElapsedTimer &clock)
{
    double wall = 0;
    vlModalDriver answers;
    answers.whenModal(
        [&](QWidget *modal) {
            // The time is taken when the dialog appears; being non-zero, it also tells the wait
            // below that the dialog came.
            wall = clock.nsecsElapsed() / 1e9;
            vlModalDriver::clickButton(modal, QStringLiteral("btnClose"));
        },
        600000);
    clock.start();
    QTest::mouseClick(window.panel()->findChild<QWidget *>(QStringLiteral("btnUpload")), Qt::LeftButton);
    // Both the end of uploading and the dialog must have happened, in whatever order they come.
    vlBenchCommon::waitUntil([&] { return !window.isUploading() && wall != 0; });
    return wall;
}

void vlBenchUpload::createAlbums(const QUrl &siteBase, int count)
{
    QNetworkAccessManager network;
    for (int i = 0; i < count; ++i) {
        QNetworkReply *reply = network.get(QNetworkRequest(vlSiteProtocol::createAlbumUrl(
            siteBase.toString(), QStringLiteral("Bench%1").arg(i), QString(), true, 1, 1)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waits up to 10 s for each reply before it asks for the next album.
        finished.wait(10000);
        reply->deleteLater();
    }
}
