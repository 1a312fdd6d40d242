#include "app/vlProgram.h"
#include "ui/vlToolPanel.h"
#include "vlTestWorkDir.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTranslator>

// The translation in the working directory decides the language of the whole
// window: its texts and the words drawn into the skin pictures.
class tst_translation : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void languageOfTheWindow_data();
    void languageOfTheWindow();
};

void tst_translation::cleanup()
{
    vlSkinPicture::setLanguage(QString());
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
    QTranslator translator;
    QCOMPARE(vlProgram::installTranslation(translator), withTranslation);
    QCOMPARE(vlSkinPicture::language(), withTranslation ? QStringLiteral("zh_CN") : QString());

    QWidget window;
    window.resize(800, 100);
    auto *panel = new vlToolPanel(&window);
    panel->setGeometry(0, 0, 800, 79);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::removeTranslator(&translator);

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

QTEST_MAIN(tst_translation)
#include "tst_translation.moc"
