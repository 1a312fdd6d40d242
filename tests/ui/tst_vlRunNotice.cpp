#include "app/vlDesktopNotifier.h"
#include "ui/vlMainWnd.h"
#include "upload/vlUploadScheduler.h"
#include "vlTestWorkDir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The test's own private session bus, started before the application looks
// for one: dbus-daemon forks and prints its address and process id.
QByteArray g_busAddress;
pid_t g_busPid = 0;

bool startPrivateBus()
{
    FILE *out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out)
        return false;
    char line[1024];
    if (std::fgets(line, sizeof line, out))
        g_busAddress = QByteArray(line).trimmed();
    if (std::fgets(line, sizeof line, out))
        g_busPid = pid_t(QByteArray(line).trimmed().toInt());
    ::pclose(out);
    if (g_busAddress.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", g_busAddress);
    return true;
}

} // namespace

// A notification service of the test's own, registered on that bus under the
// standard's name: it keeps every call.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString app, icon, summary, body;
        uint replaces;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({app, icon, summary, body, replaces, actions, hints, timeout});
        return uint(calls.size());
    }
};

// The desktop notification at the end of a run: sent when the window is
// minimized or not active, with the numbers, to the notification service on
// the session bus; nothing without a bus.
class tst_vlRunNotice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void minimizedWindowIsNotified();
    void windowBehindAnotherIsNotified();
    void activeWindowIsNotNotified();
    void noBusNoNotification();

private:
    std::unique_ptr<vlMainWnd> makeWindow();

    NotificationServer m_server;
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlRunNotice::initTestCase()
{
    QVERIFY2(!g_busAddress.isEmpty(), "dbus-daemon could not be started");
    QDBusConnection server = QDBusConnection::connectToBus(QString::fromLatin1(g_busAddress), u"server"_s);
    QVERIFY(server.isConnected());
    QVERIFY(server.registerService(u"org.freedesktop.Notifications"_s));
    QVERIFY(server.registerObject(u"/org/freedesktop/Notifications"_s, &m_server,
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void tst_vlRunNotice::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(u"server"_s);
    if (g_busPid > 0)
        ::kill(g_busPid, SIGTERM);
}

void tst_vlRunNotice::init()
{
    m_server.calls.clear();
    m_dir = std::make_unique<vlTestWorkDir>();
    // No site answers on this port: requests fail at once and change nothing.
    QVERIFY(m_dir->writeFile(u"system.ini"_s, "[server]\nsiteHost=127.0.0.1:9\n"));
    QDir().mkpath(u"data"_s);
}

void tst_vlRunNotice::cleanup()
{
    g_mainWnd = nullptr;
    m_dir.reset();
}

std::unique_ptr<vlMainWnd> tst_vlRunNotice::makeWindow()
{
    auto window = std::make_unique<vlMainWnd>();
    g_mainWnd = window.get();
    return window;
}

void tst_vlRunNotice::minimizedWindowIsNotified()
{
    auto window = makeWindow();
    window->showMinimized();
    QVERIFY(window->isMinimized());
    emit window->scheduler()->sig_finished(3, 1);
    QTRY_COMPARE(m_server.calls.size(), 1);
    const NotificationServer::Call &call = m_server.calls.first();
    QCOMPARE(call.app, u"Velmora"_s);
    QCOMPARE(call.summary, u"Upload finished"_s);
    QCOMPARE(call.body, u"3 photos uploaded, 1 failed."_s);
    QCOMPARE(call.icon, u"org.velmora.Velmora"_s);
    QCOMPARE(call.replaces, 0u);
    QVERIFY(call.actions.isEmpty());
    QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"org.velmora.Velmora"_s);
    QCOMPARE(call.hints.value(u"category"_s).toString(), u"transfer.error"_s);
    QCOMPARE(call.timeout, -1);
}

void tst_vlRunNotice::windowBehindAnotherIsNotified()
{
    auto window = makeWindow();
    window->show();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window->isActiveWindow());
    emit window->scheduler()->sig_finished(12, 0);
    QTRY_COMPARE(m_server.calls.size(), 1);
    QCOMPARE(m_server.calls.first().body, u"12 photos uploaded, 0 failed."_s);
    QCOMPARE(m_server.calls.first().hints.value(u"category"_s).toString(), u"transfer.complete"_s);
}

void tst_vlRunNotice::activeWindowIsNotNotified()
{
    auto window = makeWindow();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    emit window->scheduler()->sig_finished(5, 0);
    // The user is looking: the outcome dialog says it. A notification sent
    // after it arrives after it, so one call means the first sent none.
    window->showMinimized();
    emit window->scheduler()->sig_finished(7, 2);
    QTRY_COMPARE(m_server.calls.size(), 1);
    QCOMPARE(m_server.calls.first().body, u"7 photos uploaded, 2 failed."_s);
}

void tst_vlRunNotice::noBusNoNotification()
{
    const QDBusConnection none = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"none"_s);
    QVERIFY(!none.isConnected());
    QVERIFY(!vlDesktopNotifier::notify(u"s"_s, u"b"_s, QString(), none));
    QDBusConnection::disconnectFromBus(u"none"_s);
}

int main(int argc, char *argv[])
{
    const bool bus = startPrivateBus();
    QApplication app(argc, argv);
    if (!bus)
        std::fprintf(stderr, "no private session bus\n");
    tst_vlRunNotice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vlRunNotice.moc"
