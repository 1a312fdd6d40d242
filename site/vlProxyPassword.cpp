/*
 * Answers proxy authentication requests from a process-wide table of per-proxy state keyed by
 * "host:port". watch() routes a manager's proxyAuthenticationRequired signal into answer().
 * answer() first works out whether the authenticator arrives still carrying an answer the proxy
 * refused. It then tries, in order, the answer remembered in memory, the one saved in system.ini
 * (once per proxy per process) and a dialog. A dialog answer is remembered and saved back. A
 * decline stops further dialogs for that proxy until forgetDeclined() clears the flag.
 */
#include "site/vlProxyPassword.h"

#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "widgets/vlProxyPasswordBox.h"

#include <QAuthenticator>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>

namespace {

struct ProxyState
{
    bool known = false; // user and password below were given and not refused since
    bool savedTried = false;
    bool declined = false;
    QString user;
    QString password;
};

// A function-local static, built on first use and shared by every watched manager, so one answer
// serves all of them.
QHash<QString, ProxyState> &states()
{
    static QHash<QString, ProxyState> s;
    return s;
}

QString proxyName(const QNetworkProxy &proxy)
{
    // For example, host "cache" on port 3128 gives "cache:3128"; the same key is saved as "host"
    // and matched on the next start.
    return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
}

} // namespace

void vlProxyPassword::watch(QNetworkAccessManager *network, QWidget *dialogParent)
{
    // Held as a QPointer so a parent deleted before a later request yields null rather than a
    // dangling pointer; the connection's context is the manager, so it ends with it.
    QPointer<QWidget> parent(dialogParent);
    QObject::connect(network, &QNetworkAccessManager::proxyAuthenticationRequired, network,
                     [parent](const QNetworkProxy &proxy, QAuthenticator *authenticator) {
                         answer(proxy, authenticator, parent);
                     });
}

void vlProxyPassword::forgetDeclined()
{
    // Only the declined flags are cleared; remembered answers stay.
    for (ProxyState &s : states())
        s.declined = false;
}

void vlProxyPassword::reset()
{
    states().clear();
}

void vlProxyPassword::answer(const QNetworkProxy &proxy, QAuthenticator *authenticator, QWidget *dialogParent)
{
    const QString name = proxyName(proxy);
    ProxyState &s = states()[name];
    // Qt asks again on the same authenticator when what it held was refused;
    // a fresh one (another connection or manager) comes empty.
    const bool refused = !authenticator->user().isEmpty() || !authenticator->password().isEmpty();
    // The remembered answer came back refused, so it is dropped and will not be sent again
    // unasked.
    if (refused && s.known && authenticator->user() == s.user && authenticator->password() == s.password)
        s.known = false;
    if (!refused) {
        if (s.known) {
            authenticator->setUser(s.user);
            authenticator->setPassword(s.password);
            return;
        }
        vlIniParser ini(vlIniParser::systemIniPath());
        // The saved answer is used only when saved for this very host:port, and only once, so a
        // refused saved answer falls through to the dialog next time.
        if (!s.savedTried && ini.readString(section(), QStringLiteral("host")) == name) {
            s.savedTried = true;
            const QString user = ini.readString(section(), QStringLiteral("user"));
            const QString password
                = vlProtectedPassword::reveal(ini.readString(section(), QStringLiteral("password")));
            if (!user.isEmpty()) {
                // Fields in declaration order: known, savedTried, declined, user, password.
                s = {true, true, false, user, password};
                authenticator->setUser(user);
                authenticator->setPassword(password);
                return;
            }
        }
    }
    // Returns without touching the authenticator.
    if (s.declined)
        return;

    // Pre-fills the last user given for this proxy, else the user named in the proxy setting.
    const QString user = s.user.isEmpty() ? proxy.user() : s.user;
    vlProxyPasswordBox box(name, user, refused, dialogParent);
    box.exec();
    if (box.answer() != vlMessageBox::Answer::OK || box.user().isEmpty()) {
        s.declined = true;
        return;
    }
    s.known = true;
    s.savedTried = true;
    s.user = box.user();
    s.password = box.password();
    authenticator->setUser(s.user);
    authenticator->setPassword(s.password);

    // Written after the authenticator is filled, so a failing write does not hold back the
    // request.
    vlIniParser ini(vlIniParser::systemIniPath());
    ini.writeString(section(), QStringLiteral("host"), name);
    ini.writeString(section(), QStringLiteral("user"), s.user);
    // Sealed under the user's key, never in the clear (empty without a key).
    ini.writeString(section(), QStringLiteral("password"), vlProtectedPassword::protect(s.password));
}
