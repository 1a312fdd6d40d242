#pragma once

#include <QDBusConnection>
#include <QString>

// A notification on the desktop, through the notification service of the
// session bus (org.freedesktop.Notifications): the bubble a desktop shows
// and keeps in its list. Sent without waiting for an answer, so a slow or
// missing service never holds the program up; without a session bus nothing
// happens.
class vlDesktopNotifier
{
public:
    // The name of the desktop file and icon the notification points at.
    static QString desktopEntry() { return QStringLiteral("org.velmora.Velmora"); }

    // `category` is one of the standard's categories ("transfer.complete",
    // "transfer.error", ...), empty for none. False when there is no bus to
    // send it on.
    static bool notify(const QString &summary, const QString &body, const QString &category = QString(),
                       const QDBusConnection &bus = QDBusConnection::sessionBus());
};
