/*
 * Helpers for the site tests: typing text into a widget, a blocking GET that returns the body, and
 * running a modal dialog while a callback drives it under a watchdog.
 */
#include "vlSiteTestKit.h"

#include "support/vlModalDriver.h"
#include "support/vlModalWatchdog.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

void vlSiteTestKit::typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        // Non-ASCII characters are sent as text with Key_unknown.
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QByteArray vlSiteTestKit::fetch(const QUrl &url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Checking isFinished first covers a reply that ended before the spy was attached; on time-out
    // the result is empty.
    if (!reply->isFinished() && !finished.wait(timeoutMs))
        return QByteArray();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

int vlSiteTestKit::runModal(QDialog &dialog, const std::function<void()> &drive, int watchdogMs)
{
    vlModalDriver driver;
    driver.whenModal([drive](QWidget *) { drive(); });
    vlModalWatchdog watchdog(watchdogMs);
    return dialog.exec();
}
