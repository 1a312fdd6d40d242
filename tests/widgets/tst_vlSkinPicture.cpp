/*
 * Checks how vlSkinPicture picks a file for a picture name from the language given to
 * setLanguage() and a device pixel ratio, and that the pixmaps and images it loads keep the 1x
 * layout size. init() gives each test a fresh work folder; cleanup() also clears the language, a
 * static setting that would otherwise carry into the next test. The last test shows the program's
 * own message box under no language and under zh_CN and compares its button pixels with the
 * expected resource drawing.
 */
#include "vlTestWorkDir.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QTest>

#include <memory>

// Which drawing of a skin picture is read: the loaded language's, the 2x one
// on a screen of ratio above 1, and the name itself otherwise. Pictures on the
// disk here (the rule is the same for ":/Resources/"), then the program's own.
class tst_vlSkinPicture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void chosenFile_data();
    void chosenFile();
    void pixmapKeepsItsLayoutSize();
    void buttonsShowTheLanguagesWords();

private:
    std::unique_ptr<vlTestWorkDir> m_dir;
};

void tst_vlSkinPicture::init()
{
    m_dir = std::make_unique<vlTestWorkDir>();
}

void tst_vlSkinPicture::cleanup()
{
    vlSkinPicture::setLanguage(QString());
    m_dir.reset();
}

void tst_vlSkinPicture::chosenFile_data()
{
    QTest::addColumn<QStringList>("files"); // what exists, besides "a.png"
    QTest::addColumn<QString>("language");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qreal>("expectedRatio");

    // Most rows use this full set: the English 2x drawing plus the zh folder's 1x and 2x, with
    // a.png always added by chosenFile().
    const QStringList all {QStringLiteral("a@2x.png"), QStringLiteral("zh/a.png"),
                           QStringLiteral("zh/a@2x.png")};
    QTest::newRow("English at 1x") << all << QString() << 1.0 << "a.png"
                                   << "a.png" << 1.0;
    QTest::newRow("English at 2x") << all << QString() << 2.0 << "a.png"
                                   << "a@2x.png" << 2.0;
    // Any ratio above 1, such as 1.5, selects the 2x file, and the ratio reported back is the
    // file's 2.0, not the screen's.
    QTest::newRow("ratio 1.5 reads the 2x drawing") << all << QString() << 1.5 << "a.png"
                                                    << "a@2x.png" << 2.0;
    QTest::newRow("no 2x drawing") << QStringList() << QString() << 2.0 << "a.png"
                                   << "a.png" << 1.0;
    QTest::newRow("Chinese at 1x") << all << "zh_CN" << 1.0 << "a.png"
                                   << "zh/a.png" << 1.0;
    QTest::newRow("Chinese at 2x") << all << "zh_CN" << 2.0 << "a.png"
                                   << "zh/a@2x.png" << 2.0;
    QTest::newRow("the language's 1x before the English 2x")
        << QStringList {QStringLiteral("a@2x.png"), QStringLiteral("zh/a.png")} << "zh" << 2.0 << "a.png"
        << "zh/a.png" << 1.0;
    QTest::newRow("a picture without words stays English")
        << QStringList {QStringLiteral("a@2x.png")} << "zh_CN" << 2.0 << "a.png"
        << "a@2x.png" << 2.0;
    // For zh_CN a zh_CN folder is preferred over the shorter zh folder when both hold the picture.
    QTest::newRow("the full language name first")
        << QStringList {QStringLiteral("zh/a.png"), QStringLiteral("zh_CN/a.png")} << "zh_CN" << 1.0
        << "a.png"
        << "zh_CN/a.png" << 1.0;
    QTest::newRow("another language's drawing is not shown") << all << "de_DE" << 1.0 << "a.png"
                                                             << "a.png" << 1.0;
    QTest::newRow("name without suffix")
        << QStringList {QStringLiteral("b.jpg"), QStringLiteral("zh/b@2x.jpg")} << "zh_CN" << 2.0 << "b"
        << "zh/b@2x.jpg" << 2.0;
    QTest::newRow("name without suffix, English 1x")
        << QStringList {QStringLiteral("b.jpg"), QStringLiteral("zh/b@2x.jpg")} << QString() << 1.0 << "b"
        << "b" << 1.0;
}

void tst_vlSkinPicture::chosenFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(qreal, ratio);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(qreal, expectedRatio);
    // a.png is always written, so every row has the English 1x file to fall back on; contents do
    // not matter, since only paths are compared.
    for (const QString &f : files + QStringList {QStringLiteral("a.png")})
        QVERIFY(m_dir->writeFile(f, "x"));
    vlSkinPicture::setLanguage(language);
    // Starts at 0, so the comparison fails if file() leaves the ratio unwritten.
    qreal fileRatio = 0;
    const QString dir = m_dir->path() + QLatin1Char('/');
    QCOMPARE(vlSkinPicture::file(dir + name, ratio, &fileRatio), dir + expected);
    QCOMPARE(fileRatio, expectedRatio);
}

void tst_vlSkinPicture::pixmapKeepsItsLayoutSize()
{
    QImage small(20, 10, QImage::Format_RGB32), large(40, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    QVERIFY(small.save(m_dir->filePath(QStringLiteral("p.png"))));
    QVERIFY(large.save(m_dir->filePath(QStringLiteral("p@2x.png"))));
    const QString name = m_dir->filePath(QStringLiteral("p.png"));
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap pm = vlSkinPicture::pixmap(name, ratio);
        // At ratio 2 the 40 by 20 @2x file is read and tagged with ratio 2, so its
        // device-independent size stays 20 by 10 like the 1x file.
        QCOMPARE(pm.deviceIndependentSize(), QSizeF(20, 10));
        QCOMPARE(pm.devicePixelRatio(), ratio);
        QCOMPARE(pm.toImage().pixelColor(0, 0), ratio > 1 ? QColor(Qt::blue) : QColor(Qt::red));
        const QImage image = vlSkinPicture::image(name, ratio);
        QCOMPARE(image.deviceIndependentSize(), QSizeF(20, 10));
    }
}

void tst_vlSkinPicture::buttonsShowTheLanguagesWords()
{
    // The message box names ":/Resources/ok.png"; with the Chinese translation
    // loaded its buttons show the Chinese drawing, without it the English one.
    for (const QString &language : {QString(), QStringLiteral("zh_CN")}) {
        vlSkinPicture::setLanguage(language);
        vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, QStringLiteral("Tips"),
                         QStringLiteral("?"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QString folder = language.isEmpty() ? QString() : QStringLiteral("zh/");
        for (const auto &[button, picture] :
             {std::pair {"btnOK", "ok.png"}, std::pair {"btnCancel", "cancel.png"}}) {
            auto *b = box.findChild<vlPushButton *>(QLatin1String(button));
            QVERIFY(b);
            // The reference comes from the resource folder this language should select: the root
            // with no language, zh/ for zh_CN.
            const QImage expected = QImage(QStringLiteral(":/Resources/") + folder + QLatin1String(picture))
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(!expected.isNull());
            // Drawn on the dialog's background, so compare where it is opaque.
            const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), expected.size());
            int differing = 0;
            // Only fully opaque reference pixels are compared; any mismatch fails, with a message
            // naming the button, the language and the count.
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    if (qAlpha(expected.pixel(x, y)) == 255 && expected.pixel(x, y) != shown.pixel(x, y))
                        ++differing;
            QVERIFY2(differing == 0,
                     qPrintable(QStringLiteral("%1 of %2: %3 pixels differ")
                                    .arg(QLatin1String(button), language)
                                    .arg(differing)));
        }
    }
}

QTEST_MAIN(tst_vlSkinPicture)
#include "tst_vlSkinPicture.moc"
