// Benchmark of the upload journal: a 100-photo run against the stand-in on
// loopback with the journal (every step synced to disk before the next)
// against the same run without it, in the same process:
//
//   journal-overhead-ratio   wall time with the journal / without; goal <= 1.05
//   journal-run-s            the run with the journal, in seconds
//
// Photos below 1 MiB (sent as they are), so the run is as short as it gets and
// the journal's share as large as it gets. Each kind runs twice, alternating;
// the faster of each counts.

#include "app/vlSecretStore.h"
#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlImageThreads.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "support/vlDevSite.h"
#include "support/vlModalDriver.h"
#include "support/vlTestJpeg.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadScheduler.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kPhotos = 100;

void waitForThumbnails(vlFileList *list)
{
    _loadThread *loader = list->threads()->loader();
    while (!loader->pendingRequests().isEmpty() || loader->busyNode())
        QTest::qWait(5);
}

double runSeconds(vlMainWnd &window, const QFileInfoList &files)
{
    window.photoList()->addFiles(files, false);
    waitForThumbnails(window.photoList());
    QElapsedTimer clock;
    double wall = 0;
    vlModalDriver answers;
    answers.whenModal(
        [&](QWidget *modal) {
            wall = clock.nsecsElapsed() / 1e9;
            vlModalDriver::clickButton(modal, QStringLiteral("btnClose"));
        },
        600000);
    clock.start();
    QTest::mouseClick(window.panel()->findChild<QWidget *>(QStringLiteral("btnUpload")), Qt::LeftButton);
    while (window.isUploading() || wall == 0)
        QTest::qWait(2);
    return wall;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkpath(QStringLiteral("data"));
    QDir().mkpath(QStringLiteral("TempImages"));
    QDir().mkpath(QStringLiteral("photos"));
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(work.filePath(QStringLiteral("secret.key")));
    qputenv("VELMORA_DEVSITE", VELMORA_DEVSITE_PATH);

    QFileInfoList files;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = work.filePath(QStringLiteral("photos/IMG_%1.JPG").arg(3000 + i));
        vlTestJpeg::write(path, vlTestJpeg::jpeg(1600, 1200, 85, 900 + i));
        files.append(QFileInfo(path));
    }

    vlDevSite site;
    if (!site.start()) {
        std::fprintf(stderr, "stand-in site: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    QFile ini(QStringLiteral("system.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[server]\nsiteHost=" + site.host().toUtf8() + "\nstorageApiHost=" + site.host().toUtf8()
              + "\nsiteCodec=UTF-8\n[user.info]\nusername=tester@example.com\npassword=tester-password\n"
                "autologin=1\n");
    ini.close();
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(vlSiteProtocol::createAlbumUrl(
            site.siteBaseUrl().toString(), QStringLiteral("Bench"), QString(), true, 1, 1)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        reply->deleteLater();
    }

    vlMainWnd window;
    g_mainWnd = &window;
    window.show();
    if (!QTest::qWaitFor(
            [&] { return window.session()->hasCurrentAlbum() && !window.uploadInfo().isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the window did not log in\n");
        return 1;
    }
    double with = 1e18, without = 1e18;
    for (int round = 0; round < 2; ++round) {
        // A fresh journal each time: no history, so no photo is asked about.
        window.scheduler()->setJournal(
            std::make_unique<vlUploadJournal>(QStringLiteral("data/bench-%1.sqlite").arg(round)));
        with = std::min(with, runSeconds(window, files));
        window.scheduler()->setJournal(std::make_unique<vlUploadJournal>(QString()));
        without = std::min(without, runSeconds(window, files));
    }
    const int stored = int(site.photos().size());
    if (stored != 4 * kPhotos) {
        std::fprintf(stderr, "only %d of %d photos reached the site\n", stored, 4 * kPhotos);
        return 1;
    }
    vlBenchCommon::print("journal-overhead-ratio", with / without, 3);
    vlBenchCommon::print("journal-run-s", with, 2);
    g_mainWnd = nullptr;
    return 0;
}
