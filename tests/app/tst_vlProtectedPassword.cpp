#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlSecretStore.h"
#include "vlTestWorkDir.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

class tst_vlProtectedPassword : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void eachWriteUsesAFreshNonce();
    void plainValueIsUsedAsItIs();
    void unopenableValuesReadEmpty_data();
    void unopenableValuesReadEmpty();
    void keyFileIsPrivateAndReused();
    void storedThroughTheSettingsFile();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlProtectedPassword::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
    vlSecretStore::setSecretServiceEnabled(false);
    vlSecretStore::setKeyFilePath(m_dir->filePath(QStringLiteral("config/velmora/secret.key")));
}

void tst_vlProtectedPassword::cleanup()
{
    m_dir.reset();
}

void tst_vlProtectedPassword::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("s3cret");
    QTest::newRow("url characters") << QStringLiteral("a&b#c+d%e f=g");
    QTest::newRow("chinese") << QStringLiteral("密码123");
    QTest::newRow("long") << QString(500, QLatin1Char('x'));
}

void tst_vlProtectedPassword::roundTrip()
{
    QFETCH(QString, password);
    const QString stored = vlProtectedPassword::protect(password);
    QVERIFY(vlProtectedPassword::isProtected(stored));
    QVERIFY(!stored.contains(password));
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    QCOMPARE(vlProtectedPassword::reveal(stored), password);
}

void tst_vlProtectedPassword::eachWriteUsesAFreshNonce()
{
    const QString a = vlProtectedPassword::protect(QStringLiteral("same"));
    const QString b = vlProtectedPassword::protect(QStringLiteral("same"));
    QVERIFY(a != b);
    QCOMPARE(vlProtectedPassword::reveal(a), vlProtectedPassword::reveal(b));
    QCOMPARE(vlProtectedPassword::protect(QString()), QString());
    QCOMPARE(vlProtectedPassword::reveal(QString()), QString());
}

void tst_vlProtectedPassword::plainValueIsUsedAsItIs()
{
    QCOMPARE(vlProtectedPassword::reveal(QStringLiteral("plain-old")), QStringLiteral("plain-old"));
    QCOMPARE(vlProtectedPassword::reveal(QStringLiteral("VLSB1:not-ours")), QStringLiteral("VLSB1:not-ours"));
}

void tst_vlProtectedPassword::unopenableValuesReadEmpty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("other key") << QStringLiteral("other key");
    QTest::newRow("flipped byte") << QStringLiteral("flipped byte");
    QTest::newRow("not base64") << QStringLiteral("not base64");
    QTest::newRow("too short") << QStringLiteral("too short");
}

void tst_vlProtectedPassword::unopenableValuesReadEmpty()
{
    QFETCH(QString, kind);
    QString stored = vlProtectedPassword::protect(QStringLiteral("topsecret"));
    if (kind == QLatin1String("other key")) {
        // Another user's key: a different key file.
        vlSecretStore::setKeyFilePath(m_dir->filePath(QStringLiteral("other/secret.key")));
    } else if (kind == QLatin1String("flipped byte")) {
        QByteArray raw = QByteArray::fromBase64(stored.mid(vlProtectedPassword::marker().size()).toLatin1());
        raw[raw.size() - 1] = char(raw.at(raw.size() - 1) ^ 0x01);
        stored = vlProtectedPassword::marker() + QString::fromLatin1(raw.toBase64());
    } else if (kind == QLatin1String("not base64")) {
        stored = vlProtectedPassword::marker() + QStringLiteral("***");
    } else {
        stored = vlProtectedPassword::marker() + QStringLiteral("AAAA");
    }
    QCOMPARE(vlProtectedPassword::reveal(stored), QString());
}

void tst_vlProtectedPassword::keyFileIsPrivateAndReused()
{
    const QString stored = vlProtectedPassword::protect(QStringLiteral("pw"));
    const QString keyPath = vlSecretStore::keyFilePath();
    QVERIFY(QFile::exists(keyPath));
    QCOMPARE(QFileInfo(keyPath).size(), qint64(vlSecretStore::keySize));
    QCOMPARE(QFile::permissions(keyPath) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // A later run of the program reads the same key from the file.
    vlSecretStore::forgetKey();
    QCOMPARE(vlProtectedPassword::reveal(stored), QStringLiteral("pw"));
}

void tst_vlProtectedPassword::storedThroughTheSettingsFile()
{
    vlIniParser ini(vlIniParser::systemIniPath());
    QVERIFY(ini.writeString(QStringLiteral("user.info"), QStringLiteral("password"),
                            vlProtectedPassword::protect(QStringLiteral("a&b=c"))));
    const QByteArray file = m_dir->readFile(QStringLiteral("system.ini"));
    QVERIFY(!file.contains("a&b=c"));
    QString read;
    ini.readString(QStringLiteral("user.info"), QStringLiteral("password"), read, 100);
    QCOMPARE(vlProtectedPassword::reveal(read), QStringLiteral("a&b=c"));
}

QTEST_GUILESS_MAIN(tst_vlProtectedPassword)
#include "tst_vlProtectedPassword.moc"
