// A photo whose content went up before is recognised under another name or in
// another folder, and the question names the album and the day; an edited
// photo is new content and goes up without a question.
#include "photos/vlFileList.h"
#include "ui/vlMainWnd.h"
#include "vlTestJpeg.h"
#include "vlUploadFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_uploadedBefore : public QObject
{
    Q_OBJECT
private slots:
    void renamedCopyIsAskedAboutEditedIsNot_data();
    void renamedCopyIsAskedAboutEditedIsNot();
};

void tst_uploadedBefore::renamedCopyIsAskedAboutEditedIsNot_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("onSite");
    QTest::newRow("no: left out") << u"btnNo"_s << 2;
    QTest::newRow("yes: sent again") << u"btnYes"_s << 3;
}

void tst_uploadedBefore::renamedCopyIsAskedAboutEditedIsNot()
{
    QFETCH(QString, answer);
    QFETCH(int, onSite);
    vlUploadFixture f;
    QVERIFY(f.start());
    const QString original = f.photo(u"holiday.jpg"_s, 64, 48, 7);
    f.window()->photoList()->addFiles({QFileInfo(original)}, false);
    f.upload({u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.sitePhotos().size(), 1);

    // The same bytes under another name in another folder, and an edit of it.
    QVERIFY(QDir().mkpath(u"moved"_s));
    const QString renamed = f.dir().filePath(u"moved/IMG_0001.jpg"_s);
    QVERIFY(QFile::copy(original, renamed));
    QImage picture(original);
    picture.setPixelColor(3, 3, Qt::red);
    const QString edited = f.dir().filePath(u"moved/holiday-edited.jpg"_s);
    QVERIFY(picture.save(edited, "JPG", 95));
    f.window()->photoList()->addFiles({QFileInfo(renamed), QFileInfo(edited)}, false);

    f.dialogsShown.clear();
    f.textsShown.clear();
    f.upload({answer, u"btnOK"_s});
    QVERIFY(f.waitForRunEnd());
    QCOMPARE(f.dialogsShown, (QStringList {u"vlUploadAgainBoxClass"_s, u"vlUploadCompleteClass"_s}));
    const QString day = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QCOMPARE(f.textsShown.constFirst(),
             u"IMG_0001\nThis photo was uploaded to the album \"Trip\" on "_s + day
                 + u". Do you want upload again?"_s);
    QCOMPARE(f.sitePhotos().size(), onSite);
    QCOMPARE(f.window()->photoList()->count(), 0);
}

QTEST_MAIN(tst_uploadedBefore)
#include "tst_uploadedBefore.moc"
