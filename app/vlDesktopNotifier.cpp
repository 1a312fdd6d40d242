#include "app/vlDesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

bool vlDesktopNotifier::notify(const QString &summary, const QString &body, const QString &category,
                               const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry());
    if (!category.isEmpty())
        hints.insert(QStringLiteral("category"), category);
    call << QStringLiteral("Velmora") // application name
         << uint(0) // replaces no earlier notification
         << desktopEntry() // icon
         << summary << body << QStringList() // no actions
         << hints << int(-1); // the desktop's own time-out
    // The answer (the notification's id) is of no use here.
    return bus.send(call);
}
