/*
 * Checks how the program picks and prepares its working folder, what its installation and Debian
 * package contain, and how the installed program behaves when run. initTestCase() must run first:
 * it points XDG_DATA_HOME into a temporary home, then installs the build into a temporary prefix
 * using the cmake program and build folder named by VELMORA_CMAKE and VELMORA_BUILD_DIR. The
 * vlWorkDir tests call choose() and enter() directly; they swap XDG_DATA_HOME and put it back
 * right after choose(), so later tests see the shared value. The process tests start bin/velmora
 * through startInstalled() with a private environment and end it with SIGTERM, then judge it by
 * the files it leaves and its exit code.
 */
#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlSecretStore.h"
#include "app/vlWorkDir.h"
#include "imaging/vlImageFormat.h"
#include "vlDevSite.h"
#include "vlTestWorkDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <csignal>

using namespace Qt::StringLiterals;

// Installing: where the program decides to keep its files, what `cmake
// --install` puts where (into a prefix of the test's own), the desktop file and
// metainfo passing the desktop's validators, and the installed program working
// in the desktop's data folder.
class tst_install : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void choice_data();
    void choice();
    void desktopFolderGetsTheSamples();
    void relativeDataHomeIsIgnored();
    void desktopFolderIsPrivate();
    void unusableFolderIsRefused();

    void installPutsEverythingInPlace();
    void desktopFileAndMetainfoValidate_data();
    void desktopFileAndMetainfoValidate();
    void menuEntryOpensPhotosAndMetainfoHasReleaseNotes();
    void debianPackageNamesWhatItNeeds();
    void installedProgramWorksInTheDesktopFolder();
    void terminateEndsTheStartupNotice();
    void installedProgramLogsInWithTheSavedPassword();
    void installedProgramKeepsAGivenWorkDir();

private:
    // Starts the installed program with the test's temporary home and XDG folders. It returns at
    // once without waiting, and the process belongs to the test object.
    QProcess *startInstalled(const QString &cwd, const QStringList &args = {});
    static QStringList entries(const QString &dir);
    static QByteArray contents(const QString &path);

    // The install prefix filled by initTestCase(); every check of installed files reads from here.
    QTemporaryDir m_prefix;
    // Holds the HOME, data, config, cache and runtime folders given to the started program.
    QTemporaryDir m_home;
    QString m_runtime;
};

void tst_install::initTestCase()
{
    QVERIFY(m_prefix.isValid() && m_home.isValid());
    m_runtime = m_home.filePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(m_runtime));
    // The runtime folder is made the owner's alone (0700), as the XDG base-directory rules ask of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With this value the desktop's folder is m_home/data-home/velmora, which choice() and the
    // process tests expect.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data-home"_s)));

    // Installed once, into a prefix of the test's own.
    QProcess install;
    // Merged channels let the failure message below carry cmake's own output.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        qEnvironmentVariable("VELMORA_CMAKE"),
        {u"--install"_s, qEnvironmentVariable("VELMORA_BUILD_DIR"), u"--prefix"_s, m_prefix.path()});
    // Allows two minutes for the install.
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
}

// A fake prefix: a bin folder with the installed data folder beside it.
void tst_install::choice_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path"); // relative to the test's folder; "@data" the desktop's
    QTest::addColumn<QString>("error");
    // Kinds are stored as ints so the enum needs no metatype registration for the data table.
    const int current = int(vlWorkDir::Kind::Current), given = int(vlWorkDir::Kind::Given),
              desktop = int(vlWorkDir::Kind::Desktop);
    QTest::newRow("build tree") << QStringList() << false << current << u"."_s << QString();
    QTest::newRow("installed") << QStringList() << true << desktop << u"@data"_s << QString();
    QTest::newRow("installed, --workdir")
        << QStringList {u"--workdir"_s, u"w"_s} << true << given << u"w"_s << QString();
    QTest::newRow("build tree, --workdir=")
        << QStringList {u"--workdir=w2"_s} << false << given << u"w2"_s << QString();
    // "-x" is not one of the program's switches and is skipped. Of the two --workdir values, the
    // later "b" wins.
    QTest::newRow("the last one counts") << QStringList {u"--workdir=a"_s, u"-x"_s, u"--workdir"_s, u"b"_s}
                                         << true << given << u"b"_s << QString();
    // For the error rows, kind and path are never compared, because choice() returns after
    // checking the error.
    QTest::newRow("no folder after the switch")
        << QStringList {u"--workdir"_s} << true << current << QString() << u"--workdir needs a folder"_s;
    QTest::newRow("empty folder") << QStringList {u"--workdir="_s} << false << current << QString()
                                  << u"--workdir needs a folder"_s;
    QTest::newRow("other arguments are not ours")
        << QStringList {u"-style"_s, u"fusion"_s} << true << desktop << u"@data"_s << QString();
}

void tst_install::choice()
{
    QFETCH(QStringList, args);
    QFETCH(bool, installed);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, error);
    vlTestWorkDir dir;
    QVERIFY(QDir().mkpath(u"prefix/bin"_s));
    // Whether the prefix counts as installed hinges on the translation file under share/velmora,
    // which the next line confirms through installedDataDir().
    if (installed)
        QVERIFY(dir.writeFile(u"prefix/share/velmora/translations/velmora_zh.qm"_s, "qm"));
    const QString bin = dir.filePath(u"prefix/bin"_s);
    QCOMPARE(vlWorkDir::installedDataDir(bin).isEmpty(), !installed);

    const vlWorkDir::Choice c = vlWorkDir::choose(args, bin);
    QCOMPARE(c.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(int(c.kind), kind);
    // "@data" stands for the desktop's folder under the XDG_DATA_HOME set in initTestCase(). Any
    // other value is cleaned against the test's folder, so "w" becomes dir/w.
    const QString expected
        = path == u"@data"_s ? m_home.filePath(u"data-home/velmora"_s) : QDir::cleanPath(dir.filePath(path));
    QCOMPARE(c.path, expected);
    // Only the desktop choice takes its translation and samples from the installed share folder.
    // Every other kind uses the relative tr/ path.
    if (c.kind == vlWorkDir::Kind::Desktop) {
        QCOMPARE(c.translation, dir.filePath(u"prefix/share/velmora/translations/velmora_zh.qm"_s));
        QCOMPARE(c.sampleElements, dir.filePath(u"prefix/share/velmora/Elements"_s));
    } else {
        QCOMPARE(c.translation, u"tr/velmora_zh.qm"_s);
    }
}

void tst_install::desktopFolderGetsTheSamples()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(u"prefix/share/velmora/translations/velmora_zh.qm"_s, "qm"));
    QVERIFY(dir.writeFile(u"prefix/share/velmora/Elements/Stars/star.png"_s, "png"));
    QVERIFY(dir.writeFile(u"prefix/share/velmora/Elements/Hearts/heart.png"_s, "png2"));
    QVERIFY(QDir().mkpath(u"prefix/bin"_s));
    QTemporaryDir dataHome;
    // Pointed at a fresh folder only for the call to choose(), then restored right away. The
    // choice already holds the path, and later tests keep the shared value.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    const vlWorkDir::Choice c = vlWorkDir::choose({}, dir.filePath(u"prefix/bin"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data-home"_s)));
    QCOMPARE(c.kind, vlWorkDir::Kind::Desktop);

    // enter() makes the desktop's folder the current one and copies the sample elements into it.
    // The next lines read the copies there.
    QVERIFY(vlWorkDir::enter(c));
    QCOMPARE(QDir::currentPath(), dataHome.filePath(u"velmora"_s));
    QCOMPARE(contents(dataHome.filePath(u"velmora/Elements/Stars/star.png"_s)), QByteArray("png"));
    QCOMPARE(contents(dataHome.filePath(u"velmora/Elements/Hearts/heart.png"_s)), QByteArray("png2"));

    // What the user removed later stays removed.
    QVERIFY(QFile::remove(dataHome.filePath(u"velmora/Elements/Stars/star.png"_s)));
    QVERIFY(vlWorkDir::enter(c));
    QVERIFY(!QFile::exists(dataHome.filePath(u"velmora/Elements/Stars/star.png"_s)));
    // Going back to the test's folder keeps later tests from running inside a temporary folder
    // that is about to be removed.
    QDir::setCurrent(dir.path());
}

// The base-directory rules: a relative path in the variable counts as none.
void tst_install::relativeDataHomeIsIgnored()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(u"prefix/share/velmora/translations/velmora_zh.qm"_s, "qm"));
    QVERIFY(QDir().mkpath(u"prefix/bin"_s));
    // Not an absolute path, so the program must use its fallback.
    qputenv("XDG_DATA_HOME", "relative/data");
    const vlWorkDir::Choice c = vlWorkDir::choose({}, dir.filePath(u"prefix/bin"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data-home"_s)));
    // The fallback is HOME's .local/share, which is the XDG default.
    QCOMPARE(c.path, QDir::homePath() + u"/.local/share/velmora"_s);
}

// The desktop's folder and all in it become the user's alone, new files too;
// a folder given with --workdir keeps its modes.
void tst_install::desktopFolderIsPrivate()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(u"prefix/share/velmora/translations/velmora_zh.qm"_s, "qm"));
    QVERIFY(QDir().mkpath(u"prefix/bin"_s));
    QTemporaryDir dataHome;
    // In Qt's permission flags each hex digit covers one of owner, user, group and other. 0x7755
    // is rwx for owner and user and r-x for group and other, i.e. 755; 0x6644 is 644.
    constexpr auto open755 = QFileDevice::Permissions(0x7755);
    constexpr auto open644 = QFileDevice::Permissions(0x6644);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // As an earlier version left it.
    QVERIFY(write(dataHome.filePath(u"velmora/data/history.sqlite"_s), "journal"));
    QVERIFY(QFile::setPermissions(dataHome.filePath(u"velmora/data/history.sqlite"_s), open644));
    QVERIFY(QFile::setPermissions(dataHome.filePath(u"velmora/data"_s), open755));
    QVERIFY(QFile::setPermissions(dataHome.filePath(u"velmora"_s), open755));
    QVERIFY(dir.writeFile(u"given/system.ini"_s, "x"));
    QVERIFY(QFile::setPermissions(dir.filePath(u"given/system.ini"_s), open644));
    QVERIFY(QFile::setPermissions(dir.filePath(u"given"_s), open755));

    // Under umask 022 a new file would come out 644. The check on error.txt at the end therefore
    // shows that enter() makes new files private by itself.
    const mode_t umaskBefore = ::umask(022);
    // The umask and the current folder are restored even when a QVERIFY returns early.
    auto restore = qScopeGuard([&] {
        ::umask(umaskBefore);
        QDir::setCurrent(dir.path());
    });
    // An empty bin folder means the program is not installed; the folder comes from --workdir
    // alone.
    QVERIFY(vlWorkDir::enter(vlWorkDir::choose({u"--workdir"_s, dir.filePath(u"given"_s)}, QString())));
    QCOMPARE(QFileInfo(dir.filePath(u"given"_s)).permissions(), open755);
    QCOMPARE(QFileInfo(dir.filePath(u"given/system.ini"_s)).permissions(), open644);

    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    const vlWorkDir::Choice c = vlWorkDir::choose({}, dir.filePath(u"prefix/bin"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data-home"_s)));
    QVERIFY(vlWorkDir::enter(c));
    // 0x7700 and 0x6600 leave group and other with no rights: 700 and 600.
    constexpr auto private700 = QFileDevice::Permissions(0x7700);
    constexpr auto private600 = QFileDevice::Permissions(0x6600);
    QCOMPARE(QFileInfo(dataHome.filePath(u"velmora"_s)).permissions(), private700);
    QCOMPARE(QFileInfo(dataHome.filePath(u"velmora/data"_s)).permissions(), private700);
    QCOMPARE(QFileInfo(dataHome.filePath(u"velmora/data/history.sqlite"_s)).permissions(), private600);
    // Written after enter() by this process, so its mode comes from the process settings that
    // enter() left.
    QVERIFY(write(dataHome.filePath(u"velmora/error.txt"_s), "new"));
    QCOMPARE(QFileInfo(dataHome.filePath(u"velmora/error.txt"_s)).permissions(), private600);
}

void tst_install::unusableFolderIsRefused()
{
    vlTestWorkDir dir;
    QVERIFY(dir.writeFile(u"plainfile"_s, "x"));
    QString problem;
    // The folder cannot be made because plainfile is a file. The problem text names the folder
    // that was asked for.
    QVERIFY(!vlWorkDir::enter(vlWorkDir::choose({u"--workdir=plainfile/sub"_s}, QString()), &problem));
    QVERIFY2(problem.contains(u"plainfile/sub"_s), qPrintable(problem));
    // A refused folder leaves the current folder where it was.
    QCOMPARE(QDir::currentPath(), dir.path());
    // An error from choose() comes back out of enter() as its problem text.
    QVERIFY(!vlWorkDir::enter(vlWorkDir::choose({u"--workdir"_s}, QString()), &problem));
    QCOMPARE(problem, u"--workdir needs a folder"_s);
}

void tst_install::installPutsEverythingInPlace()
{
    const QDir prefix(m_prefix.path());
    QVERIFY(QFileInfo(prefix.filePath(u"bin/velmora"_s)).isExecutable());
    QVERIFY(QFileInfo(prefix.filePath(u"share/velmora/translations/velmora_zh.qm"_s)).size() > 0);
    // Each sample type must bring at least one PNG.
    for (const QString &type : {u"Frames"_s, u"Hearts"_s, u"Stars"_s}) {
        const QStringList pngs
            = QDir(prefix.filePath(u"share/velmora/Elements/"_s + type)).entryList({u"*.png"_s}, QDir::Files);
        QVERIFY2(!pngs.isEmpty(), qPrintable(type));
    }
    QVERIFY(QFile::exists(prefix.filePath(u"share/applications/org.velmora.Velmora.desktop"_s)));
    QVERIFY(QFile::exists(prefix.filePath(u"share/metainfo/org.velmora.Velmora.metainfo.xml"_s)));
    QVERIFY(QFile::exists(prefix.filePath(u"share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg"_s)));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString png
            = prefix.filePath(u"share/icons/hicolor/%1x%1/apps/org.velmora.Velmora.png"_s.arg(size));
        QImageReader reader(png);
        // The size is read from the image header, before the image is decoded.
        QCOMPARE(reader.size(), QSize(size, size));
        const QImage icon = reader.read();
        // Drawn: transparent corners, an opaque middle.
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        // For the 16-pixel icon this samples (8, 4), a point in the upper middle.
        QCOMPARE(icon.pixelColor(size / 2, size / 4).alpha(), 255);
    }
    // Nothing of the developers' tools goes along.
    QCOMPARE(entries(prefix.filePath(u"bin"_s)), QStringList {u"velmora"_s});
    // Hidden entries are listed too, so a stray dot file also fails the comparison.
    QCOMPARE(entries(prefix.path()), (QStringList {u"bin"_s, u"share"_s}));
}

void tst_install::desktopFileAndMetainfoValidate_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop file") << u"desktop-file-validate"_s << QStringList()
                                  << u"share/applications/org.velmora.Velmora.desktop"_s;
    QTest::newRow("metainfo") << u"appstreamcli"_s << QStringList {u"validate"_s, u"--no-net"_s}
                              << u"share/metainfo/org.velmora.Velmora.metainfo.xml"_s;
}

void tst_install::desktopFileAndMetainfoValidate()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    const QString program = QStandardPaths::findExecutable(tool);
    // A missing validator counts as a failure, not as a skipped test.
    QVERIFY2(!program.isEmpty(), qPrintable(tool + u" is missing (scripts/bootstrap installs it)"_s));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The file path is added to the fetched copy of args, so rows do not affect each other.
    p.start(program, args << QDir(m_prefix.path()).filePath(file));
    QVERIFY(p.waitForFinished(60000));
    const QByteArray said = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, said.constData());
    // desktop-file-validate says nothing about a good file; warnings are faults too.
    if (tool == u"desktop-file-validate"_s)
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
}

// The package as `cpack -G DEB` makes it from this build: the installed files
// under /usr, and dependencies taken from the libraries the program links
// (dpkg-shlibdeps) plus what it loads at run time, all of them satisfied by
// what a machine set up by the bootstrap has.
// "Open with" offers the program for the photo formats it reads, and it takes
// the files (%F); the software centre shows release notes and a content rating.
void tst_install::menuEntryOpensPhotosAndMetainfoHasReleaseNotes()
{
    const QString entry
        = QString::fromUtf8(contents(m_prefix.filePath(u"share/applications/org.velmora.Velmora.desktop"_s)));
    // The newlines on both sides make this match a whole Exec line only.
    QVERIFY2(entry.contains(u"\nExec=velmora %F\n"_s), qPrintable(entry));
    QStringList types;
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(u"MimeType="_s))
            types = line.mid(9).split(u';', Qt::SkipEmptyParts);
    }
    // Sorting makes the comparison independent of the order in the file.
    types.sort();
    QCOMPARE(types,
             (QStringList {u"image/heic"_s, u"image/heif"_s, u"image/jpeg"_s, u"image/png"_s, u"image/tiff"_s,
                           u"image/webp"_s}));
    const QString metainfo = QString::fromUtf8(
        contents(m_prefix.filePath(u"share/metainfo/org.velmora.Velmora.metainfo.xml"_s)));
    // A release element whose description opens with a paragraph, with any attributes and white
    // space in between.
    QVERIFY(metainfo.contains(QRegularExpression(u"<release [^>]*>\\s*<description>\\s*<p>"_s)));
    QVERIFY(metainfo.contains(u"<content_rating type=\"oars-1.1\">"_s));
}

void tst_install::debianPackageNamesWhatItNeeds()
{
    QTemporaryDir out;
    QProcess cpack;
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    // Builds the package from the build's CPack configuration into a temporary folder, allowing
    // three minutes.
    cpack.start(qEnvironmentVariable("VELMORA_CPACK"),
                {u"-G"_s, u"DEB"_s, u"--config"_s,
                 qEnvironmentVariable("VELMORA_BUILD_DIR") + u"/CPackConfig.cmake"_s, u"-B"_s, out.path()});
    QVERIFY(cpack.waitForFinished(180000));
    QVERIFY2(cpack.exitStatus() == QProcess::NormalExit && cpack.exitCode() == 0,
             cpack.readAll().constData());
    const QStringList debs = QDir(out.path()).entryList({u"velmora_*.deb"_s}, QDir::Files);
    // Exactly one package must come out.
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    auto dpkgDeb = [](const QStringList &args) {
        QProcess p;
        p.start(u"dpkg-deb"_s, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // dpkg-deb -f prints the named control field of the package.
    QCOMPARE(dpkgDeb({u"-f"_s, deb, u"Package"_s}).trimmed(), u"velmora"_s);
    // simplified() joins the Depends field into one line with single spaces.
    const QString depends = dpkgDeb({u"-f"_s, deb, u"Depends"_s}).simplified();
    // From dpkg-shlibdeps: the libraries of the executable, not a list kept by hand.
    for (const QString &library : {u"libqt6widgets6"_s, u"libqt6network6"_s, u"libexif12"_s, u"libsodium23"_s,
                                   u"libcurl4"_s, u"libc6"_s})
        QVERIFY2(depends.contains(library), qPrintable(depends));
    for (const QString &loaded :
         {u"qt6-qpa-plugins"_s, u"qt6-wayland"_s, u"libqt6sql6-sqlite"_s, u"fonts-wqy-zenhei"_s})
        QVERIFY2(depends.contains(loaded), qPrintable(depends));
    // The image format plugins the program loads: those that read a format
    // its photo readers ask Qt for (by their metadata, without loading them)
    // come with a package the program depends on.
    const QList<QByteArray> used = vlImageFormat::qtFormats();
    QVERIFY(used.contains("webp") && used.contains("tiff"));
    QSet<QString> plugins;
    const QDir pluginDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/imageformats"_s);
    for (const QFileInfo &file : pluginDir.entryInfoList({u"*.so"_s}, QDir::Files)) {
        // metaData() reads the plugin's embedded metadata without loading the library. The format
        // names are in MetaData.Keys.
        const QJsonArray keys = QPluginLoader(file.absoluteFilePath())
                                    .metaData()
                                    .value(u"MetaData"_s)
                                    .toObject()
                                    .value(u"Keys"_s)
                                    .toArray();
        for (const QJsonValue &key : keys) {
            // The key is converted to Latin-1 to compare it with the byte-array format names.
            if (used.contains(key.toString().toLatin1()))
                plugins.insert(file.canonicalFilePath());
        }
    }
    // At least the webp and tiff plugins, both checked just above.
    QVERIFY(plugins.size() >= 2);
    for (const QString &plugin : std::as_const(plugins)) {
        QProcess owner;
        owner.start(u"dpkg-query"_s, {u"-S"_s, plugin});
        QVERIFY(owner.waitForFinished(60000));
        // dpkg-query -S prints "package: path"; the text before the first colon is the package.
        const QString package
            = QString::fromUtf8(owner.readAllStandardOutput()).section(u':', 0, 0).trimmed();
        QVERIFY2(!package.isEmpty() && depends.contains(package), qPrintable(plugin + u" of "_s + package));
    }
    // Installable here: one choice of every dependency is installed.
    for (const QString &item : depends.split(u',', Qt::SkipEmptyParts)) {
        bool found = false;
        for (QString choice : item.split(u'|')) {
            // A version constraint such as "name (>= x)" is cut down to "name" before asking dpkg.
            choice = choice.section(u'(', 0, 0).trimmed();
            QProcess query;
            query.start(u"dpkg-query"_s, {u"-W"_s, u"-f"_s, u"${Status}"_s, choice});
            query.waitForFinished(30000);
            // One installed alternative out of a "a | b" item is enough.
            found = found || query.readAllStandardOutput().contains("install ok installed");
        }
        QVERIFY2(found, qPrintable(item));
    }

    // dpkg-deb -c lists the paths in the package archive.
    const QString files = dpkgDeb({u"-c"_s, deb});
    for (const QString &file : {u"./usr/bin/velmora"_s, u"./usr/share/velmora/translations/velmora_zh.qm"_s,
                                u"./usr/share/applications/org.velmora.Velmora.desktop"_s,
                                u"./usr/share/metainfo/org.velmora.Velmora.metainfo.xml"_s,
                                u"./usr/share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg"_s,
                                u"./usr/share/icons/hicolor/48x48/apps/org.velmora.Velmora.png"_s,
                                u"./usr/share/velmora/Elements/Stars/"_s})
        QVERIFY2(files.contains(file), qPrintable(file));
    // Nothing named devsite may go into the package.
    QVERIFY(!files.contains(u"devsite"_s));
}

QByteArray tst_install::contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparisons with it fail instead of
    // aborting.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tst_install::entries(const QString &dir)
{
    // Sorted by name, with hidden entries and without "." and "..".
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QProcess *tst_install::startInstalled(const QString &cwd, const QStringList &args)
{
    // Parented to the test object, so the process object is deleted with it even when a test
    // returns early.
    auto *p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.filePath(u"home"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data-home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
    // The offscreen platform lets the program run without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // No Secret Service to wait for.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(cwd);
    // The program's output goes straight to the test's own output.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QDir(m_prefix.path()).filePath(u"bin/velmora"_s), args);
    return p;
}

// A folder that cannot be made is said in a notice (nobody reads the terminal
// of a program started from the menu); the session's SIGTERM still ends it.
void tst_install::terminateEndsTheStartupNotice()
{
    QTemporaryDir startedIn;
    // Creates "blocked" as a plain file, so no folder can be made below it.
    QVERIFY(QFile(m_home.filePath(u"blocked"_s)).open(QIODevice::WriteOnly));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.filePath(u"home"_s));
    // The data folder lies below a plain file.
    env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"blocked/data"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    QProcess program;
    QProcess *p = &program;
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(startedIn.path());
    p->start(QDir(m_prefix.path()).filePath(u"bin/velmora"_s), QStringList());
    QVERIFY(p->waitForStarted());
    QByteArray err;
    // Standard error is gathered across retries, because each read returns only the bytes that are
    // new since the last one.
    QTRY_VERIFY_WITH_TIMEOUT((err += p->readAllStandardError()).contains("cannot make the folder"), 20000);
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY2(p->waitForFinished(10000), "SIGTERM did not end the start-up notice");
    // QProcess reports a process killed by a signal as a crash. A normal exit with code 1 means
    // the program caught SIGTERM and quit by itself.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 1);
}

void tst_install::installedProgramWorksInTheDesktopFolder()
{
    QTemporaryDir startedIn;
    const QString work = m_home.filePath(u"data-home/velmora"_s);
    QProcess *first = startInstalled(startedIn.path());
    QVERIFY(first->waitForStarted());
    // The history database shows that start-up reached the data folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(work + u"/data/history.sqlite"_s), 30000);
    QVERIFY(QFile::exists(work + u"/error.txt"_s));
    QVERIFY(QDir(work + u"/TempImages"_s).exists());
    QVERIFY(!QDir(work + u"/Elements/Stars"_s).entryList({u"*.png"_s}, QDir::Files).isEmpty());
    // The installed program takes its translation from the share folder, so no tr folder is made
    // here.
    QVERIFY(!QFile::exists(work + u"/tr"_s));
    // The folder it was started in is left alone.
    QVERIFY(entries(startedIn.path()).isEmpty());

    // One copy at a time, as from a build tree.
    QProcess *second = startInstalled(startedIn.path());
    // The second start must end by itself with code 0, while the first one keeps running.
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    // The spy is set up before the signal is sent, so a quick exit is not missed.
    QSignalSpy finished(first, &QProcess::finished);
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(finished.wait(30000) || first->state() == QProcess::NotRunning);
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    // The log file is checked only after the ordered shutdown.
    QVERIFY(QFile::exists(work + u"/data/log.dat"_s));
    QVERIFY(entries(startedIn.path()).isEmpty());
}

// The saved login of the desktop's folder works as in a working directory:
// the password protected by the user's key file (no Secret Service here), the
// program logging in to the stand-in on its own at start.
void tst_install::installedProgramLogsInWithTheSavedPassword()
{
    vlDevSite::Options options;
    options.members = QStringList {u"desk@example.com:desk-password"_s};
    vlDevSite site(options);
    QVERIFY2(site.start(), qPrintable(site.errorString()));

    // The key the program finds in its configuration folder.
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_home.filePath(u"config/velmora/secret.key"_s));
    vlSecretStore::forgetKey();
    const QString saved = vlProtectedPassword::protect(u"desk-password"_s);
    QVERIFY(vlProtectedPassword::isProtected(saved));

    const QString work = m_home.filePath(u"data-home/velmora"_s);
    QVERIFY(QDir().mkpath(work));
    vlIniParser ini(work + u"/system.ini"_s);
    // The program reads its site and saved login from system.ini in the desktop's folder.
    QVERIFY(ini.writeString(u"server"_s, u"siteHost"_s, site.host()));
    QVERIFY(ini.writeString(u"user.info"_s, u"username"_s, u"desk@example.com"_s));
    QVERIFY(ini.writeString(u"user.info"_s, u"password"_s, saved));
    QVERIFY(ini.writeBool(u"user.info"_s, u"autologin"_s, true));
    QVERIFY(ini.writeString(u"user.info"_s, u"plainSiteAgreed"_s, site.host()));

    QTemporaryDir startedIn;
    QProcess *p = startInstalled(startedIn.path());
    QVERIFY(p->waitForStarted());
    // A login the site accepted is followed by the member's album list.
    QTRY_VERIFY_WITH_TIMEOUT(!site.requestsTo(u"albumlist.jsp"_s).isEmpty(), 30000);
    const QJsonArray logins = site.requestsTo(u"login.jsp"_s);
    // Exactly one login is expected.
    QCOMPARE(logins.size(), 1);
    // The "@" of the member name is percent-encoded as %40.
    QCOMPARE(logins.at(0).toObject().value(u"query"_s).toString(),
             u"username=desk%40example.com&password=desk-password"_s);
    QSignalSpy finished(p, &QProcess::finished);
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY(finished.wait(30000) || p->state() == QProcess::NotRunning);
    QCOMPARE(p->exitCode(), 0);
    // Still saved, still protected.
    QCOMPARE(ini.readString(u"user.info"_s, u"password"_s), saved);
}

void tst_install::installedProgramKeepsAGivenWorkDir()
{
    QTemporaryDir startedIn;
    const QString given = startedIn.filePath(u"mine"_s);
    // A relative --workdir is resolved against the folder the program was started in.
    QProcess *p = startInstalled(startedIn.path(), {u"--workdir"_s, u"mine"_s});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(given + u"/data/history.sqlite"_s), 30000);
    QVERIFY(QFile::exists(given + u"/error.txt"_s));
    // No samples outside the desktop's folder: the layout of a working directory.
    QVERIFY(!QFile::exists(given + u"/Elements"_s));
    QSignalSpy finished(p, &QProcess::finished);
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY(finished.wait(30000) || p->state() == QProcess::NotRunning);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(QFile::exists(given + u"/data/log.dat"_s));

    // A folder that cannot be made: a word on the terminal, no window.
    QVERIFY(QFile(startedIn.filePath(u"file"_s)).open(QIODevice::WriteOnly));
    // "file" is a plain file, so file/sub cannot be made and the program must exit with 1.
    QProcess *bad = startInstalled(startedIn.path(), {u"--workdir=file/sub"_s});
    QVERIFY(bad->waitForFinished(30000));
    QCOMPARE(bad->exitCode(), 1);
}

// Runs the tests under a core application, without a GUI application object.
QTEST_GUILESS_MAIN(tst_install)
#include "tst_install.moc"
