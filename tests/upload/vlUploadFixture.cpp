#include "vlUploadFixture.h"

#include "app/vlSecretStore.h"
#include "site/vlSession.h"
#include "site/vlSiteProtocol.h"
#include "ui/vlMainWnd.h"
#include "ui/vlToolPanel.h"
#include "upload/vlAlbumCheck.h"
#include "vlModalDriver.h"
#include "vlTestJpeg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

vlUploadFixture::vlUploadFixture()
    : m_dir(std::make_unique<vlTestWorkDir>())
    , m_site(std::make_unique<vlDevSite>())
{
    // Secrets go to a key file inside the work folder, not to a secret service.
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_dir->filePath(u"key/secret.key"_s));
    // The stand-in never finishes a request late unless told to (action
    // "late"): its time-out need not be waited out as a real site's.
    vlAlbumCheck::setLateAnswerMs(LateAnswerMs);
    QDesktopServices::setUrlHandler(u"http"_s, this, "openUrl");
    QDesktopServices::setUrlHandler(u"https"_s, this, "openUrl");
    connect(&m_watchdog, &vlModalWatchdog::closing, this, [this](QWidget *modal) {
        dialogsShown.append(modal->objectName() + u" (unanswered)"_s);
        if (auto *label = modal->findChild<QLabel *>(u"label"_s))
            textsShown.append(label->text());
    });
}

vlUploadFixture::~vlUploadFixture()
{
    // Answers a failed test did not use must not outlive what they write into.
    m_answers.cancel();
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);
    // The global pointer is cleared before its window is destroyed, and the window goes before the
    // site and the work folder.
    g_mainWnd = nullptr;
    m_window.reset();
    m_site.reset();
    m_dir.reset();
}

bool vlUploadFixture::start(const QString &albumName)
{
    return startSite(albumName) && openWindow();
}

bool vlUploadFixture::startSite(const QString &albumName, bool saveLogin)
{
    if (!m_site->start())
        return false;
    // Site and storage over the stand-in's HTTPS port, its authority trusted
    // (a storage host without a scheme is HTTPS).
    QByteArray ini = m_plainHttp ? "[server]\r\nsiteHost=" + m_site->host().toUtf8()
            + "\r\nstorageApiHost=http://" + m_site->host().toUtf8() + "\r\nsiteCodec=UTF-8\r\n"
                                 : "[server]\r\nsiteHost=https://" + m_site->tlsHost().toUtf8()
            + "\r\nstorageApiHost=" + m_site->tlsHost().toUtf8()
            + "\r\ncaCertificates=" + m_site->authorityPath().toUtf8() + "\r\nsiteCodec=UTF-8\r\n";
    // A saved login with autologin; the plainSiteAgreed key added below falls in this same
    // [user.info] section.
    if (saveLogin)
        ini += "[user.info]\r\nusername=tester@example.com\r\npassword=tester-password\r\nautologin=1\r\n";
    // The member agreed once to signing in automatically over plain HTTP.
    if (saveLogin && m_plainHttp)
        ini += "plainSiteAgreed=" + m_site->host().toUtf8() + "\r\n";
    m_dir->writeFile(u"system.ini"_s, ini);
    QDir().mkpath(u"data"_s);
    QDir().mkpath(u"TempImages"_s);

    // The member's album on the site.
    m_albumId = addAlbum(albumName);
    if (m_albumId < 0)
        return false;
    // addAlbum() checked that the last album is the new one, so this dateStr belongs to it.
    m_albumDateStr = m_site->albums(1).last().toObject().value(u"dateStr"_s).toString();
    return true;
}

qint64 vlUploadFixture::addAlbum(const QString &name)
{
    QNetworkAccessManager network;
    // The test's own request to the stand-in never goes through a proxy under test.
    network.setProxy(QNetworkProxy::NoProxy);
    // The album is made through the site's create URL. Success is judged from the album list,
    // whose last entry must carry the name.
    QNetworkReply *reply = network.get(QNetworkRequest(
        vlSiteProtocol::createAlbumUrl(m_site->siteBaseUrl().toString(), name, QString(), true, 1, 1)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(10000))
        return -1;
    reply->deleteLater();
    const QJsonArray albums = m_site->albums(1);
    if (albums.isEmpty() || albums.last().toObject().value(u"name"_s).toString() != name)
        return -1;
    return albums.last().toObject().value(u"id"_s).toInteger();
}

bool vlUploadFixture::openWindow(bool expectAlbum, bool expectAccount)
{
    m_window = std::make_unique<vlMainWnd>();
    g_mainWnd = m_window.get();
    m_window->show();
    vlSession *session = m_window->session();
    if (expectAccount && !QTest::qWaitFor([&] { return !session->uploadInfo().isEmpty(); }, 10000))
        return false;
    if (!expectAlbum)
        return true;
    if (!QTest::qWaitFor([&] { return session->isLoggedIn() && session->hasCurrentAlbum(); }, 10000))
        return false;
    // Being logged in with some album is not enough: the chosen album must be this fixture's.
    return session->currentAlbumIdText() == QString::number(m_albumId);
}

QList<QJsonObject> vlUploadFixture::sitePhotos()
{
    QList<QJsonObject> result;
    for (const QJsonValue &v : m_site->photos(m_albumId))
        result.append(v.toObject());
    return result;
}

QString vlUploadFixture::photo(const QString &name, int width, int height, int seed, qint64 size)
{
    QByteArray bytes = vlTestJpeg::jpeg(width, height, 90, seed);
    if (size > 0) {
        // Pad with APP15 segments (marker, length, filler) up to the exact size.
        QByteArray padding;
        qint64 missing = size - bytes.size();
        while (missing >= 4) {
            // Each segment is a marker, a two-byte length counting itself plus the payload, and
            // the payload, so a segment is at most 65537 bytes. A remainder of 1 to 3 could not
            // form a segment, so the current one shrinks by 4. Example: with 65539 missing, 65537
            // would leave 2, so 65533 is used, leaving 6 for a second segment with a 2-byte
            // payload.
            qint64 total = qMin<qint64>(missing, 4 + 65533);
            if (missing - total > 0 && missing - total < 4)
                total -= 4; // leave room for one more whole segment
            const int payload = int(total - 4);
            padding += QByteArray("\xFF\xEF", 2);
            padding += char((payload + 2) >> 8);
            padding += char((payload + 2) & 0xFF);
            padding += QByteArray(payload, 'v');
            missing -= total;
        }
        bytes = vlTestJpeg::withSegment(bytes, padding);
    }
    vlTestJpeg::write(m_dir->filePath(name), bytes);
    return m_dir->filePath(name);
}

void vlUploadFixture::answerNext(QWidget *answered)
{
    m_answers.whenModal(
        [this](QWidget *modal) {
            dialogsShown.append(modal->objectName());
            if (auto *label = modal->findChild<QLabel *>(u"label"_s))
                textsShown.append(label->text());
            if (auto *causes = modal->findChild<QLabel *>(u"lblCauses"_s))
                textsShown.append(causes->text());
            // Answers are used in queue order, and all the "+"-joined steps of one answer go to
            // this dialog.
            const QStringList steps = m_pending.takeFirst().split(u'+');
            // The next answer is for another dialog, never for this one again
            // (the steps below may run the event loop while it is still open).
            if (!m_pending.isEmpty())
                answerNext(modal);
            // A step is clear-faults, Escape, a radio button's object name or a button's. A name
            // matching neither a radio button nor a button presses Escape.
            for (const QString &step : steps) {
                if (step == QLatin1String("clear-faults"))
                    m_site->clearFaults();
                else if (step == QLatin1String("Escape"))
                    QTest::keyClick(modal, Qt::Key_Escape);
                else if (auto *radio = modal->findChild<QRadioButton *>(step))
                    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, 8));
                else if (!vlModalDriver::clickButton(modal, step))
                    QTest::keyClick(modal, Qt::Key_Escape);
            }
        },
        60000, answered);
}

void vlUploadFixture::upload(const QStringList &answers)
{
    m_pending = answers;
    // Only the first answer is armed here; each later one is armed by the answer before it.
    if (!m_pending.isEmpty())
        answerNext();
    QTest::mouseClick(m_window->panel()->findChild<QWidget *>(u"btnUpload"_s), Qt::LeftButton);
}

bool vlUploadFixture::waitForRunEnd(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const bool closedUnanswered = !m_watchdog.closed().isEmpty();
        // Done when no upload runs, no dialog is open, and either every answer is used or the
        // watchdog closed a dialog. A closed dialog makes the result false.
        if (!m_window->isUploading() && (m_pending.isEmpty() || closedUnanswered)
            && !QApplication::activeModalWidget())
            return !closedUnanswered;
        QTest::qWait(10);
    }
    return false;
}
