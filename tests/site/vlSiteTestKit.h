#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QDialog;
class QWidget;

// Small helpers shared by the site tests.
class vlSiteTestKit
{
public:
    // Types text into a widget key by key; characters beyond Latin-1 arrive as
    // key events carrying their text, as an input method would commit them.
    static void typeText(QWidget *widget, const QString &text);

    // A GET through a fresh network access manager, waited for; the body.
    static QByteArray fetch(const QUrl &url, int timeoutMs = 10000);

    // Runs dialog.exec(); `drive` runs once the dialog is the active modal
    // widget. So that a failed step cannot hang the test, a watchdog closes
    // every modal widget still open (a message box the dialog opened, then the
    // dialog) once one of them has stayed on top for watchdogMs.
    static int runModal(QDialog &dialog, const std::function<void()> &drive, int watchdogMs = 30000);
};
