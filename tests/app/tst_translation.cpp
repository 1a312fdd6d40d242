#include "ui/vlProgram.h"
#include "ui/vlToolPanel.h"
#include "vlTestWorkDir.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// The translation in the working directory decides the language of the whole
// window: its texts and the words drawn into the skin pictures.
class tst_translation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_locale = QLocale(); }
    void cleanup();
    void languageOfTheWindow_data();
    void languageOfTheWindow();
    void noTextStaysEnglish();
    void translationKnowsEveryText();

private:
    QLocale m_locale;
};

void tst_translation::cleanup()
{
    vlSkinPicture::setLanguage(QString());
    QLocale::setDefault(m_locale);
}

void tst_translation::languageOfTheWindow_data()
{
    QTest::addColumn<bool>("withTranslation");
    QTest::newRow("translation in tr/") << true;
    QTest::newRow("no translation") << false;
}

void tst_translation::languageOfTheWindow()
{
    QFETCH(bool, withTranslation);
    const QString qm = qEnvironmentVariable("VELMORA_QM");
    QVERIFY2(QFile::exists(qm), "VELMORA_QM names no compiled translation");
    vlTestWorkDir dir;
    if (withTranslation) {
        QVERIFY(QDir().mkpath(QStringLiteral("tr")));
        QVERIFY(QFile::copy(qm, QStringLiteral("tr/velmora_zh.qm")));
    }
    QTranslator translator, qtTranslator;
    QCOMPARE(vlProgram::installTranslation(translator, qtTranslator), withTranslation);
    QCOMPARE(vlSkinPicture::language(), withTranslation ? QStringLiteral("zh_CN") : QString());
    // Qt's own words (context menus, standard dialogs) and dates follow.
    const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
    QVERIFY2((copy != QStringLiteral("&Copy")) == withTranslation,
             qPrintable(copy + QStringLiteral(" (Qt's translations come with qt6-translations-l10n)")));
    QCOMPARE(QLocale().language() == QLocale::Chinese, withTranslation);

    QWidget window;
    window.resize(800, 100);
    auto *panel = new vlToolPanel(&window);
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::removeTranslator(&translator);
    QApplication::removeTranslator(&qtTranslator);

    // The greeting is translated, and the login button carries the same language.
    auto *greeting = panel->findChild<QLabel *>(QStringLiteral("lblLoginInfo"));
    QVERIFY(greeting);
    QCOMPARE(greeting->text().startsWith(QStringLiteral("欢迎来到")), withTranslation);
    auto *login = panel->findChild<vlPushButton *>(QStringLiteral("btnLogin"));
    QVERIFY(login);
    const QImage expected = QImage(withTranslation ? QStringLiteral(":/Resources/zh/login.png")
                                                   : QStringLiteral(":/Resources/login.png"))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage shown = login->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += qAlpha(expected.pixel(x, y)) == 255 && expected.pixel(x, y) != shown.pixel(x, y);
    QCOMPARE(differing, 0);
}

void tst_translation::noTextStaysEnglish()
{
    // Every message of the Chinese translation is translated: none empty or
    // unfinished, none left in English (a Latin word of three letters or more
    // without a Chinese character: names inside a Chinese sentence, such as
    // the folder TempImages, are fine; so are single letters like "B").
    QFile f(qEnvironmentVariable("VELMORA_SOURCE_DIR")
            + QStringLiteral("/resources/translations/velmora_zh.ts"));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    QXmlStreamReader xml(&f);
    QString context, source;
    QStringList english;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const bool unfinished
                = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (unfinished || text.isEmpty() || (text.contains(latinWord) && !text.contains(chinese)))
                english << context + QStringLiteral(": ") + source + QStringLiteral(" -> ") + text;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 200);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
}

void tst_translation::translationKnowsEveryText()
{
    // The translation holds exactly the texts of the sources and the skin's
    // words: collecting them again (scripts/update-translations, into a copy)
    // changes nothing. A text added without its translation would show in
    // English; one collected from too few folders would lose its translation.
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("velmora_zh.ts"));
    QVERIFY(QFile::copy(source + QStringLiteral("/resources/translations/velmora_zh.ts"), copy));
    QProcess update;
    update.setProcessChannelMode(QProcess::MergedChannels);
    update.start(QStringLiteral("bash"), {source + QStringLiteral("/scripts/update-translations"), copy});
    QVERIFY(update.waitForFinished(60000));
    const QByteArray report = update.readAll();
    QVERIFY2(update.exitCode() == 0, report.constData());
    QVERIFY2(report.contains("(0 new ") && !report.contains("obsolete"), report.constData());

    QFile before(source + QStringLiteral("/resources/translations/velmora_zh.ts")), after(copy);
    QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before.readAll());
}

QTEST_MAIN(tst_translation)
#include "tst_translation.moc"
