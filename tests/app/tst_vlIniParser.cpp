/*
 * Checks vlIniParser on system.ini at systemIniPath() inside a fresh work folder for each test.
 * Sections and keys are matched without regard to case, values are read with spaces trimmed, and
 * booleans read from words or numbers. Writes change only the line concerned and keep the file's
 * spelling, line endings and comments, while names that would read back differently are refused.
 * Reads can copy into a buffer with a set capacity and must notice changes made to the file by
 * other programs.
 */
#include "app/vlIniParser.h"
#include "vlTestWorkDir.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <memory>

class tst_vlIniParser : public QObject
{
    Q_OBJECT
private slots:
    // init and cleanup run around each test function and each data row, so every case starts in an
    // empty folder that is removed afterwards.
    void init() { m_dir = std::make_unique<vlTestWorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void readBool_data();
    void readBool();
    void lookupIgnoresCase();
    void missingFileReadsDefaultsAndFirstWriteCreatesIt();
    void writeKeepsOtherLines();
    void writeAppendsKeyToExistingSectionAndNewSectionAtEnd();
    void cutOffs_data();
    void cutOffs();
    void unreadableWritesAreRefused_data();
    void unreadableWritesAreRefused();
    void nullSectionOrKeyDoesNothing();
    void writeInt_data();
    void writeInt();
    void valuesAreRaw();
    void editsByOthersAreSeen();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlIniParser::readBool_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << QByteArray("autologin=yes") << false << true;
    QTest::newRow("TRUE") << QByteArray("autologin=TRUE") << false << true;
    // Any value other than zero reads as true, negative values included.
    QTest::newRow("2") << QByteArray("autologin=2") << false << true;
    QTest::newRow("-1") << QByteArray("autologin=-1") << false << true;
    // A value that starts with digits counts as a number, so "12abc" reads as 12 and therefore as
    // true.
    QTest::newRow("12abc") << QByteArray("autologin=12abc") << false << true;
    QTest::newRow("0") << QByteArray("autologin=0") << true << false;
    QTest::newRow("no") << QByteArray("autologin=no") << true << false;
    QTest::newRow("off") << QByteArray("autologin=off") << true << false;
    QTest::newRow("false") << QByteArray("autologin=false") << true << false;
    // An empty value counts as missing and gives back the default.
    QTest::newRow("empty, default true") << QByteArray("autologin=") << true << true;
    QTest::newRow("empty, default false") << QByteArray("autologin=") << false << false;
    QTest::newRow("absent") << QByteArray("other=1") << true << true;
}

void tst_vlIniParser::readBool()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), "[user.info]\r\n" + line + "\r\n"));
    vlIniParser ini(vlIniParser::systemIniPath());
    QCOMPARE(ini.readBool(QStringLiteral("user.info"), QStringLiteral("autologin"), defaultValue), expected);
}

void tst_vlIniParser::lookupIgnoresCase()
{
    // The file mixes a comment, a section name in mixed case and spaces around the key and the
    // value, and all of these must still match.
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"),
                             "; settings\n[User.Info]\n  UserName = a@b.c  \n[recent.directory]\ndir=/x\n"));
    vlIniParser ini(vlIniParser::systemIniPath());
    QCOMPARE(ini.readString(QStringLiteral("user.info"), QStringLiteral("username")),
             QStringLiteral("a@b.c"));
    QCOMPARE(ini.readString(QStringLiteral("USER.INFO"), QStringLiteral("USERNAME")),
             QStringLiteral("a@b.c"));
    // "dir" exists only in another section, so the lookup does not leak across sections and
    // returns the default.
    QCOMPARE(ini.readString(QStringLiteral("user.info"), QStringLiteral("dir"), QStringLiteral("d")),
             QStringLiteral("d"));

    QVERIFY(
        ini.writeString(QStringLiteral("USER.info"), QStringLiteral("USERNAME"), QStringLiteral("x@y.z")));
    const QByteArray text = m_dir->readFile(QStringLiteral("system.ini"));
    // The write keeps the file's own spelling of the section and the key, drops the spaces around
    // "=", and adds no second section.
    QVERIFY2(text.contains("UserName=x@y.z"), text.constData());
    QCOMPARE(text.count("[User.Info]"), 1);
    QVERIFY(!text.contains("USER.info"));
}

void tst_vlIniParser::missingFileReadsDefaultsAndFirstWriteCreatesIt()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    QCOMPARE(ini.readString(QStringLiteral("user.info"), QStringLiteral("username")), QString());
    QCOMPARE(ini.readBool(QStringLiteral("user.info"), QStringLiteral("autologin"), true), true);
    // Reading a missing file gives the defaults and does not create the file.
    QVERIFY(!QFile::exists(QStringLiteral("system.ini")));

    QVERIFY(ini.writeBool(QStringLiteral("user.info"), QStringLiteral("autologin"), false));
    // The first write creates the file with LF endings and writes false as "0".
    QCOMPARE(m_dir->readFile(QStringLiteral("system.ini")), QByteArray("[user.info]\nautologin=0\n"));
}

void tst_vlIniParser::writeKeepsOtherLines()
{
    // CRLF endings, comments and blank lines must all survive a write.
    const QByteArray before = "; written by hand\r\n"
                              "[server]\r\n"
                              "siteHost=example.org\r\n"
                              "\r\n"
                              "[user.info]\r\n"
                              "; the member\r\n"
                              "username=old@example.org\r\n"
                              "password=\r\n"
                              "autologin=1\r\n"
                              "\r\n"
                              "[recent.directory]\r\n"
                              "dir=/home/a\r\n";
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), before));
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(ini.writeString(QStringLiteral("user.info"), QStringLiteral("username"),
                            QStringLiteral("new@example.org")));
    QByteArray expected = before;
    // Only the value on the one line changes, and its CRLF ending stays.
    expected.replace("username=old@example.org", "username=new@example.org");
    QCOMPARE(m_dir->readFile(QStringLiteral("system.ini")), expected);
}

void tst_vlIniParser::writeAppendsKeyToExistingSectionAndNewSectionAtEnd()
{
    QVERIFY(
        m_dir->writeFile(QStringLiteral("system.ini"), "[user.info]\nusername=a\n\n[server]\nsiteHost=h\n"));
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(ini.writeString(QStringLiteral("user.info"), QStringLiteral("password"), QStringLiteral("p")));
    QVERIFY(ini.writeString(QStringLiteral("recent.directory"), QStringLiteral("dir"), QStringLiteral("/d")));
    // A new key goes right after the last key of its section, before the blank line. A new section
    // is added at the end of the file.
    QCOMPARE(
        m_dir->readFile(QStringLiteral("system.ini")),
        QByteArray(
            "[user.info]\nusername=a\npassword=p\n\n[server]\nsiteHost=h\n[recent.directory]\ndir=/d\n"));
}

// The capacity works like a C buffer with one slot kept for the terminator: a value of 120
// characters into 100 gives 99, and 100 into 100 also gives 99.
void tst_vlIniParser::cutOffs_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("expected");
    QTest::newRow("user name 120 into 100") << 120 << 100 << 99;
    QTest::newRow("user name 99 into 100") << 99 << 100 << 99;
    QTest::newRow("user name 100 into 100") << 100 << 100 << 99;
    QTest::newRow("folder 300 into 256") << 300 << 256 << 255;
    QTest::newRow("folder 255 into 256") << 255 << 256 << 255;
    // A 2000-character value is read in full, and only 1499 characters go into the buffer.
    QTest::newRow("long value read whole first") << 2000 << 1500 << 1499;
}

void tst_vlIniParser::cutOffs()
{
    QFETCH(int, length);
    QFETCH(int, capacity);
    QFETCH(int, expected);
    QString value;
    for (int i = 0; i < length; ++i)
        value += QChar(u'a' + i % 26);
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(ini.writeString(QStringLiteral("user.info"), QStringLiteral("username"), value));
    // The old contents of dest are expected to be replaced, not added to.
    QString dest = QStringLiteral("stale");
    QCOMPARE(ini.readString(QStringLiteral("user.info"), QStringLiteral("username"), dest, capacity),
             expected);
    QCOMPARE(dest, value.left(expected));
    // The cut affects only the buffer copy: a normal read still returns the full value.
    QCOMPARE(ini.readString(QStringLiteral("user.info"), QStringLiteral("username")), value);
}

void tst_vlIniParser::unreadableWritesAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // A line break in a value would add a new section or key when read back. The write is refused
    // and the file stays byte for byte the same.
    QTest::newRow("LF in value") << QStringLiteral("user.info") << QStringLiteral("username")
                                 << QStringLiteral("a\n[server]\nsiteHost=evil");
    QTest::newRow("CR in value") << QStringLiteral("user.info") << QStringLiteral("username")
                                 << QStringLiteral("a\rautologin=1");
    QTest::newRow("LF in key") << QStringLiteral("user.info") << QStringLiteral("user\nname")
                               << QStringLiteral("a");
    QTest::newRow("LF in section") << QStringLiteral("user\n.info") << QStringLiteral("username")
                                   << QStringLiteral("a");
    QTest::newRow("= in key") << QStringLiteral("user.info") << QStringLiteral("a=b") << QStringLiteral("c");
    // Names that would read back as something else.
    QTest::newRow("key opening a section")
        << QStringLiteral("user.info") << QStringLiteral("[server") << QStringLiteral("]");
    QTest::newRow("key read as comment")
        << QStringLiteral("user.info") << QStringLiteral(";username") << QStringLiteral("a");
    // The spaces around a key are trimmed on reading, so " username" could never be read back and
    // the write is refused.
    QTest::newRow("space around key")
        << QStringLiteral("user.info") << QStringLiteral(" username") << QStringLiteral("a");
    QTest::newRow("space around section")
        << QStringLiteral("user.info ") << QStringLiteral("username") << QStringLiteral("a");
}

void tst_vlIniParser::unreadableWritesAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[user.info]\nusername=keep\n";
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), before));
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(!ini.writeString(section, key, value));
    QCOMPARE(m_dir->readFile(QStringLiteral("system.ini")), before);
}

void tst_vlIniParser::nullSectionOrKeyDoesNothing()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(!ini.writeString(QString(), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!ini.writeString(QStringLiteral("s"), QString(), QStringLiteral("v")));
    // A null section or key refuses the write and does not create the file.
    QVERIFY(!QFile::exists(QStringLiteral("system.ini")));
    QCOMPARE(ini.readString(QString(), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(ini.readBool(QStringLiteral("s"), QString(), true), true);
    // A null value writes the empty text.
    QVERIFY(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QString()));
    QCOMPARE(m_dir->readFile(QStringLiteral("system.ini")), QByteArray("[s]\nk=\n"));
}

void tst_vlIniParser::writeInt_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("radix");
    QTest::addColumn<QString>("expected");
    // Radix 2, 8, 10 and 16 are supported, and hex uses capital letters.
    QTest::newRow("decimal") << -42 << 10 << QStringLiteral("-42");
    QTest::newRow("binary 0") << 0 << 2 << QStringLiteral("0");
    QTest::newRow("binary 5") << 5 << 2 << QStringLiteral("101");
    QTest::newRow("octal") << 64 << 8 << QStringLiteral("100");
    QTest::newRow("hex upper") << 255 << 16 << QStringLiteral("FF");
    // An unsupported radix writes decimal: 255 with radix 7 gives "255".
    QTest::newRow("other radix is decimal") << 255 << 7 << QStringLiteral("255");
}

void tst_vlIniParser::writeInt()
{
    QFETCH(int, value);
    QFETCH(int, radix);
    QFETCH(QString, expected);
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(ini.writeInt(QStringLiteral("n"), QStringLiteral("v"), value, radix));
    QCOMPARE(ini.readString(QStringLiteral("n"), QStringLiteral("v")), expected);
}

void tst_vlIniParser::valuesAreRaw()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    // Quotes, ";", "=", Chinese characters and backslashes are stored as they are, in UTF-8,
    // without escaping.
    const QString value = QStringLiteral("\"quoted\" ;semi=colon 中文 \\path");
    QVERIFY(ini.writeString(QStringLiteral("recent.directory"), QStringLiteral("dir"), value));
    QCOMPARE(ini.readString(QStringLiteral("recent.directory"), QStringLiteral("dir")), value);
    QVERIFY(m_dir->readFile(QStringLiteral("system.ini")).contains(value.toUtf8()));
}

// Another program (or the user in an editor) changes the file between two
// reads: the second read sees the change, whether the file was written in
// place at the same size or replaced.
void tst_vlIniParser::editsByOthersAreSeen()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), "[server]\nsiteHost=one.example\n"));
    {
        // Written long ago, so its lines may be kept between reads.
        QFile file(m_dir->filePath(QStringLiteral("system.ini")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Setting the modification time an hour back makes the file look old enough for the parser
        // to keep what it read between reads.
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QCOMPARE(ini.readString(QStringLiteral("server"), QStringLiteral("siteHost")),
             QStringLiteral("one.example"));
    QCOMPARE(ini.readString(QStringLiteral("server"), QStringLiteral("siteHost")),
             QStringLiteral("one.example"));
    {
        QFile file(m_dir->filePath(QStringLiteral("system.ini")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Offset 18 comes after "[server]\n" (9 bytes) and "siteHost=" (9 bytes), so "one" becomes
        // "two" and the size stays the same.
        QVERIFY(file.seek(18));
        QCOMPARE(file.write("two"), 3);
        QVERIFY(file.flush());
        // As a copy that keeps times would leave it: only the change time moved.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    QCOMPARE(ini.readString(QStringLiteral("server"), QStringLiteral("siteHost")),
             QStringLiteral("two.example"));
    // A replaced file with a new size must be read again.
    QVERIFY(m_dir->writeFile(QStringLiteral("system.ini"), "[server]\nsiteHost=three.example\n"));
    QCOMPARE(ini.readString(QStringLiteral("server"), QStringLiteral("siteHost")),
             QStringLiteral("three.example"));
    // Once the file is gone, reads give the default again and no cached value is returned.
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("system.ini"))));
    QCOMPARE(ini.readString(QStringLiteral("server"), QStringLiteral("siteHost"), QStringLiteral("none")),
             QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(tst_vlIniParser)
#include "tst_vlIniParser.moc"
