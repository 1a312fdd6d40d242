#pragma once

#include <QString>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QWidget;

// Answers a proxy that asks for a user name and password it was not given in
// its address (407). The user is asked once, in the program's message box; the
// answer is kept for the rest of the process for every network access manager
// watched, and in system.ini ("proxy" section, the password sealed like the
// site's) for the next start. Answers refused by the proxy are asked for
// again, never sent again unasked; when the user declines, requests to that
// proxy fail (the proxy's refusal) without asking again until forgetDeclined().
// Main thread only.
class vlProxyPassword
{
public:
    static void watch(QNetworkAccessManager *network, QWidget *dialogParent);

    // The user asked for something new (a run, a login): a declined proxy is
    // asked again at its next refusal.
    static void forgetDeclined();

    // The answer to one request of the proxy; fills nothing when declined.
    static void answer(const QNetworkProxy &proxy, QAuthenticator *authenticator, QWidget *dialogParent);

    // For tests: forget everything held in memory.
    static void reset();

private:
    static QString section() { return QStringLiteral("proxy"); }
};
