// The real program as a native Wayland client: weston's headless backend, the
// program on Qt's wayland platform, signed in to the stand-in. Its windows map
// (main window, selection dialog, editor) and a title drag asks the compositor
// to move the window before moving it itself.
#include "site/vlSiteProtocol.h"
#include "vlDevSite.h"
#include "vlTestJpeg.h"
#include "vlTestWorkDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class tst_wayland : public QObject
{
    Q_OBJECT
private slots:
    void programRunsUnderWeston();
};

void tst_wayland::programRunsUnderWeston()
{
    const QString weston = QStandardPaths::findExecutable(u"weston"_s);
    QVERIFY2(!weston.isEmpty(), "weston is not installed (scripts/bootstrap installs it)");

    vlTestWorkDir dir;
    vlDevSite site;
    QVERIFY2(site.start(), qPrintable(site.errorString()));
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(
            vlSiteProtocol::createAlbumUrl(site.siteBaseUrl().toString(), u"Trip"_s, QString(), true, 1, 1)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        reply->deleteLater();
    }
    QVERIFY(dir.writeFile(u"system.ini"_s,
                          "[server]\r\nsiteHost=" + site.host().toUtf8() + "\r\nstorageApiHost=http://"
                              + site.host().toUtf8()
                              + "\r\nsiteCodec=UTF-8\r\n[user.info]\r\nusername=tester@example.com\r\n"
                                "password=tester-password\r\nautologin=1\r\n"
                                // agreed once to sign in over plain HTTP, as the question asks
                                "plainSiteAgreed="
                              + site.host().toUtf8() + "\r\n"));
    QVERIFY(dir.writeFile(u"photo.jpg"_s, vlTestJpeg::jpeg(320, 240)));

    // The compositor's socket and the program's lock live in a runtime folder
    // of the test's own, private as the base-directory rules ask (weston and
    // Qt refuse or warn about another mode; under CI both run as root).
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.remove(u"DISPLAY"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);

    QProcess compositor;
    compositor.setProcessEnvironment(env);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(weston,
                     {u"--backend=headless-backend.so"_s, u"--socket=velmora-test"_s, u"--no-config"_s,
                      u"--idle-time=0"_s});
    QVERIFY2(compositor.waitForStarted(10000), qPrintable(compositor.errorString()));
    auto stopCompositor = qScopeGuard([&] {
        compositor.terminate();
        if (!compositor.waitForFinished(10000))
            compositor.kill();
    });
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(runtime.filePath(u"velmora-test"_s)),
                              qPrintable(QString::fromLocal8Bit(compositor.readAll())), 20000);

    env.insert(u"WAYLAND_DISPLAY"_s, u"velmora-test"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray out;
    connect(&program, &QProcess::readyReadStandardOutput, &program,
            [&] { out += program.readAllStandardOutput(); });
    program.start(qEnvironmentVariable("VELMORA_WAYLANDPROBE"), {dir.filePath(u"photo.jpg"_s)});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    auto stopProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    QTRY_VERIFY2_WITH_TIMEOUT(program.state() == QProcess::NotRunning, out.constData(), 60000);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected {u"platform: wayland"_s, u"mapped: main window"_s,
                                // No pointer on the headless backend: the
                                // compositor declines, the window moves itself.
                                u"system move asked: declined"_s, u"signed in"_s, u"mapped: vlSelectFiles"_s,
                                u"mapped: vlCavas"_s};
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(tst_wayland)
#include "tst_wayland.moc"
