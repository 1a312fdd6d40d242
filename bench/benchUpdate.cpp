// Benchmarks of the update downloads and the sticker library:
//
//   update200-wall-ratio              fetching 200 sticker files of 20-200 KB from the
//                                     FTP stand-in through the update dialog, against
//                                     the curl command line fetching the same files over
//                                     one connection (active mode) in the same run;
//                                     goal <= 1.3
//   elements500-open-gui-max-stall-ms longest time the GUI thread is busy at a stretch
//                                     while the library opens on a type of 500 stickers
//                                     and fills in their icons; goal <= 50

#include "elements/vlAddElement.h"
#include "support/vlFtpStandIn.h"
#include "update/vlUpdate.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kFiles = 200;
constexpr int kRounds = 5;
constexpr int kStickers = 500;

double fetchWithDialog(const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    vlUpdate dlg(QStringLiteral("element"), target);
    QEventLoop loop;
    int result = -1;
    QObject::connect(&dlg, &QDialog::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    dlg.open();
    loop.exec();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (result != QDialog::Accepted) {
        std::fprintf(stderr, "bench: the update dialog did not finish: %s\n",
                     qPrintable(dlg.loggedLines().join(u' ')));
        return -1;
    }
    return ms;
}

double fetchWithCurl(const vlFtpStandIn &ftp, const QStringList &names, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    // One curl process, every file in it: one connection, reused.
    // Active mode: the command line's passive transfers here wait up to a second
    // for each data connection (its easy-interface loop does not watch that
    // socket), so the reference is the fastest form curl offers.
    QByteArray config = "silent\nshow-error\nftp-port = \"-\"\nuser = \"" + ftp.options().user.toUtf8() + ':'
        + ftp.options().password.toUtf8() + "\"\n";
    for (const QString &n : names)
        config += "url = \"ftp://" + ftp.host().toUtf8() + "/update/element/" + n.toUtf8() + "\"\noutput = \""
            + (target + QLatin1Char('/') + n).toUtf8() + "\"\n";
    const QString configPath = QStringLiteral("curl-config.txt");
    QFile configFile(configPath);
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || configFile.write(config) != config.size())
        return -1;
    configFile.close();
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("--config"), configPath});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "bench: curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

bool updateRatio()
{
    vlFtpStandIn ftp;
    QRandomGenerator rng(1234);
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        QByteArray bytes(20 * 1024 + int(rng.bounded(180 * 1024)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.generate());
        const QString name = QStringLiteral("sticker-%1.png").arg(i, 3, 10, QLatin1Char('0'));
        if (!ftp.addFile(QStringLiteral("update/element/") + name, bytes))
            return false;
        names << name;
    }
    if (!ftp.start()) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(ftp.errorString()));
        return false;
    }
    ftp.writeSettings();
    QList<double> ours, theirs;
    for (int r = 0; r < kRounds; ++r) {
        const double c = fetchWithCurl(ftp, names, QStringLiteral("curl-target"));
        const double d = fetchWithDialog(QStringLiteral("dialog-target"));
        if (c <= 0 || d <= 0)
            return false;
        theirs << c;
        ours << d;
    }
    vlBenchCommon::print("update200-dialog-ms", vlBenchCommon::median(ours), 0);
    vlBenchCommon::print("update200-curl-ms", vlBenchCommon::median(theirs), 0);
    vlBenchCommon::print("update200-wall-ratio", vlBenchCommon::median(ours) / vlBenchCommon::median(theirs));
    return true;
}

bool elementsStall()
{
    const QString type = QStringLiteral("Elements/Many");
    QDir().mkpath(type);
    for (int i = 0; i < kStickers; ++i) {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230));
        p.drawEllipse(QRect(16, 16, 224, 224).adjusted(i % 40, i % 30, 0, 0));
        p.end();
        if (!image.save(type + QStringLiteral("/s%1.png").arg(i, 3, 10, QLatin1Char('0'))))
            return false;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });

    // Opening counts as a stall from the moment the editor asks for the library.
    QWidget view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    auto *dlg = new vlAddElement(&view);
    dlg->showOver(&view);
    worst = clock.nsecsElapsed() - last;
    last = clock.nsecsElapsed();
    tick.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (dlg->pendingIcons() == 0)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    tick.stop();
    vlBenchCommon::print("elements500-open-gui-max-stall-ms", double(worst) / 1e6, 1);
    delete dlg;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VELMORA_SOURCE_DIR"))
        qputenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_PATH);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    bool ok = updateRatio();
    ok = elementsStall() && ok;
    return ok ? 0 : 1;
}
