#include "app/vlSleepGuard.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <cstdio>

// The run's hold on the machine's sleep, against logind as python-dbusmock
// plays it on a system bus of the test's own, and a desktop portal of the
// test's own on a private session bus.

namespace {

struct PrivateBus
{
    QByteArray address;
    pid_t pid = 0;
};

PrivateBus startBus()
{
    PrivateBus bus;
    FILE *out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out)
        return bus;
    char line[1024];
    if (std::fgets(line, sizeof line, out))
        bus.address = QByteArray(line).trimmed();
    if (std::fgets(line, sizeof line, out))
        bus.pid = pid_t(QByteArray(line).trimmed().toInt());
    ::pclose(out);
    return bus;
}

PrivateBus g_system, g_session;

struct Inhibitor
{
    QString what, who, why, mode;
    friend bool operator==(const Inhibitor &, const Inhibitor &) = default;
};

} // namespace

// A request of the portal: lasts until it is closed.
class FakeRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    FakeRequest(QStringList *open, QString path, QObject *parent)
        : QObject(parent)
        , m_open(open)
        , m_path(std::move(path))
    {
    }
public slots:
    void Close()
    {
        m_open->removeAll(m_path);
        QDBusConnection::sessionBus().unregisterObject(m_path);
        deleteLater();
    }

private:
    QStringList *m_open;
    QString m_path;
};

// The portal's Inhibit interface as the desktop offers it: each call is a
// request object.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    QStringList open;
    QList<std::pair<uint, QString>> calls; // flags, reason

public slots:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options)
    {
        calls.append({flags, options.value(QStringLiteral("reason")).toString()});
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/t%1").arg(calls.size());
        QDBusConnection::sessionBus().registerObject(path, new FakeRequest(&open, path, this),
                                                     QDBusConnection::ExportAllSlots);
        open.append(path);
        return QDBusObjectPath(path);
    }
};

class tst_vlSleepGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void locksHeldOnlyWhileHolding();
    void sleepGoesCleanly();
    void delayLockGoesByItself();
    void nothingWithoutServices();

private:
    QList<Inhibitor> inhibitors() const;
    void emitPrepareForSleep(bool sleeping);

    QProcess m_logind;
    FakePortal m_portal;
};

QList<Inhibitor> tst_vlSleepGuard::inhibitors() const
{
    const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    QList<Inhibitor> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Inhibitor i;
        uint uid = 0, pid = 0;
        arg.beginStructure();
        arg >> i.what >> i.who >> i.why >> i.mode >> uid >> pid;
        arg.endStructure();
        out.append(i);
    }
    arg.endArray();
    return out;
}

void tst_vlSleepGuard::emitPrepareForSleep(bool sleeping)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
         << QStringLiteral("b") << QVariantList {QVariant::fromValue(QDBusVariant(sleeping))};
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

void tst_vlSleepGuard::initTestCase()
{
    QVERIFY(!g_system.address.isEmpty() && !g_session.address.isEmpty());
    m_logind.setProgram(QStringLiteral("/usr/bin/python3"));
    m_logind.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                           QStringLiteral("--template"), QStringLiteral("logind")});
    m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_logind.start();
    QVERIFY(m_logind.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::systemBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.freedesktop.login1")),
                             20000);
    QVERIFY(QDBusConnection::sessionBus().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    QVERIFY(QDBusConnection::sessionBus().registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         &m_portal, QDBusConnection::ExportAllSlots));
}

void tst_vlSleepGuard::cleanupTestCase()
{
    m_logind.terminate();
    m_logind.waitForFinished();
}

void tst_vlSleepGuard::cleanup()
{
    QTRY_VERIFY(inhibitors().isEmpty());
    m_portal.calls.clear();
}

void tst_vlSleepGuard::locksHeldOnlyWhileHolding()
{
    const Inhibitor idle {QStringLiteral("idle"), QStringLiteral("Velmora"),
                          QStringLiteral("Uploading photos"), QStringLiteral("block")};
    const Inhibitor delay {QStringLiteral("sleep"), QStringLiteral("Velmora"),
                           QStringLiteral("Uploading photos"), QStringLiteral("delay")};
    vlSleepGuard guard;
    QVERIFY(inhibitors().isEmpty());
    guard.setHolding(true);
    QTRY_COMPARE(inhibitors().size(), 2);
    QVERIFY(inhibitors().contains(idle));
    QVERIFY(inhibitors().contains(delay));
    QTRY_COMPARE(m_portal.open.size(), 1);
    QCOMPARE(m_portal.calls.at(0), std::make_pair(uint(4 | 8), QStringLiteral("Uploading photos")));
    // They stay while held (the program keeps logind's descriptors open).
    QTest::qWait(300);
    QCOMPARE(inhibitors().size(), 2);

    guard.setHolding(false);
    QTRY_VERIFY(inhibitors().isEmpty());
    QTRY_VERIFY(m_portal.open.isEmpty());

    // Held again, then the guard goes (as at the program's end): nothing stays.
    guard.setHolding(true);
    QTRY_COMPARE(inhibitors().size(), 2);
    QTRY_COMPARE(m_portal.open.size(), 1);
}

void tst_vlSleepGuard::sleepGoesCleanly()
{
    vlSleepGuard guard;
    QSignalSpy sleeping(&guard, &vlSleepGuard::sig_sleeping);
    QSignalSpy awake(&guard, &vlSleepGuard::sig_awake);
    guard.setHolding(true);
    QTRY_COMPARE(inhibitors().size(), 2);

    emitPrepareForSleep(true);
    QVERIFY(sleeping.wait(5000));
    // The run did what it must; the delay lock goes and the machine sleeps.
    guard.letSleep();
    QTRY_COMPARE(inhibitors().size(), 1);
    QCOMPARE(inhibitors().at(0).what, QStringLiteral("idle"));
    // The run paused for the sleep let its locks go: it still hears the wake-up.
    guard.setHolding(false);
    emitPrepareForSleep(false);
    QVERIFY(awake.wait(5000));
    guard.setHolding(true);
    QTRY_COMPARE(inhibitors().size(), 2);

    // A sleep while nothing is held is not the run's business.
    guard.setHolding(false);
    sleeping.clear();
    emitPrepareForSleep(true);
    emitPrepareForSleep(false);
    QTest::qWait(200);
    QCOMPARE(sleeping.count(), 0);
}

void tst_vlSleepGuard::delayLockGoesByItself()
{
    vlSleepGuard guard;
    guard.setHolding(true);
    QTRY_COMPARE(inhibitors().size(), 2);
    emitPrepareForSleep(true);
    // Nobody calls letSleep(): the lock goes well within logind's 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(inhibitors().size(), 1, vlSleepGuard::LongestDelayMs + 2000);
    guard.setHolding(false);
}

void tst_vlSleepGuard::nothingWithoutServices()
{
    // No bus at all: the run goes on as before.
    vlSleepGuard guard(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    guard.setHolding(true);
    guard.letSleep();
    guard.setHolding(false);
    QVERIFY(inhibitors().isEmpty());
}

int main(int argc, char **argv)
{
    // Both buses before the application looks for one.
    g_system = startBus();
    g_session = startBus();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", g_system.address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", g_session.address);
    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        tst_vlSleepGuard test;
        rc = QTest::qExec(&test, argc, argv);
    }
    for (pid_t pid : {g_system.pid, g_session.pid}) {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    return rc;
}

#include "tst_vlSleepGuard.moc"
