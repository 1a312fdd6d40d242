#pragma once

#include "vlDevSite.h"
#include "vlModalDriver.h"
#include "vlModalWatchdog.h"
#include "vlTestWorkDir.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

class vlMainWnd;

// The real main window logged in to a stand-in site with one album, for upload
// runs through the real network stack. Opening site pages is caught, not sent
// to a browser. The answers it queues live no longer than the fixture, and a
// dialog that no answer closes is closed after a while, so a failed test ends
// as one failure instead of hanging or leaving answers to the next test.
class vlUploadFixture : public QObject
{
    Q_OBJECT
public:
    // The wait before "none taken" is believed of a registration without an
    // answer (vlAlbumCheck::lateAnswerMs()), for the window of the test and
    // for the programs vlProgramRunner starts.
    static constexpr int LateAnswerMs = 1000;

    vlUploadFixture();
    ~vlUploadFixture() override;

    // Starts the stand-in, makes the album, opens the window and waits until it
    // is logged in with the album chosen and the storage account known.
    bool start(const QString &albumName = QStringLiteral("Trip"));
    // Site and storage over the stand-in's plain port instead of HTTPS; before start().
    void usePlainHttp() { m_plainHttp = true; }
    // The two halves of start(), for tests that prepare the site or the files
    // before the window opens. With saveLogin false nobody is logged in.
    bool startSite(const QString &albumName = QStringLiteral("Trip"), bool saveLogin = true);
    // With expectAccount false it does not wait for the storage account either.
    bool openWindow(bool expectAlbum = true, bool expectAccount = true);
    // Another album of the member on the site; its id, or -1.
    qint64 addAlbum(const QString &name);

    vlDevSite &site() { return *m_site; }
    vlTestWorkDir &dir() { return *m_dir; }
    vlMainWnd *window() const { return m_window.get(); }
    qint64 albumId() const { return m_albumId; }
    QString albumDateStr() const { return m_albumDateStr; }
    // The site's photos of the album, as its admin interface lists them.
    QList<QJsonObject> sitePhotos();

    // A JPEG file under the working directory; `size` > 0 pads it with an APP15
    // segment to exactly that many bytes.
    QString photo(const QString &name, int width = 64, int height = 48, int seed = 1, qint64 size = 0);

    // Presses the upload button and answers the dialogs that follow in order:
    // each answer is a button name (or "Escape") of the next modal dialog, or
    // several joined by "+" (radio buttons and buttons clicked in turn; the word
    // "clear-faults" clears the stand-in's faults first). The object names and
    // texts of the dialogs answered are recorded.
    void upload(const QStringList &answers);
    QStringList dialogsShown;
    QStringList textsShown;
    QList<QUrl> openedUrls;

    // Waits until no run is going and every answer has been used. False when
    // that does not happen in time, or when a dialog had to be closed because
    // nothing answered it (it is listed in dialogsShown as "<name> (unanswered)").
    bool waitForRunEnd(int timeoutMs = 30000);

public slots:
    void openUrl(const QUrl &url) { openedUrls.append(url); }

private:
    void answerNext(QWidget *answered = nullptr);

    std::unique_ptr<vlTestWorkDir> m_dir;
    std::unique_ptr<vlDevSite> m_site;
    std::unique_ptr<vlMainWnd> m_window;
    bool m_plainHttp = false;
    qint64 m_albumId = -1;
    QString m_albumDateStr;
    QStringList m_pending;
    // Owns the armed answers, which capture the fixture.
    vlModalDriver m_answers;
    vlModalWatchdog m_watchdog {10000};
};
