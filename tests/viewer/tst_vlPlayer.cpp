#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "viewer/vlFittedDecoder.h"
#include "viewer/vlFittedPicture.h"
#include "viewer/vlPaintWnd.h"
#include "viewer/vlPlayer.h"
#include "widgets/vlPushButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// One flat colour per photo, so that the picture on screen tells which it is.
QColor photoColour(int i)
{
    static const QColor colours[]
        = {QColor(220, 40, 40), QColor(40, 200, 40), QColor(40, 60, 220), QColor(230, 210, 40)};
    return colours[i % 4];
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QColor centre(const QImage &image)
{
    return image.isNull() ? QColor(Qt::magenta) : image.pixelColor(image.width() / 2, image.height() / 2);
}

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 27-megapixel JPEG of noise: slow to decode, as a large photo of fine
// detail is. Made once for the tests that need it (encoding it takes seconds).
const QByteArray &bigNoiseJpeg()
{
    static const QByteArray bytes = [] {
        QImage noise(6000, 4500, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)),
                                                  noise.width());
        return vlTestJpeg::encode(noise, 90);
    }();
    return bytes;
}

} // namespace

// The slideshow on real widgets and real photo records: its form, stepping and
// wrapping, the timer and the speed box, pictures on grabbed pixels (fitted,
// centred, upright), photos that vanish, and closing.
class tst_vlPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void stepping_data();
    void stepping();
    void timerAndSpeed();
    void firstSpeedHolds();
    void keys_data();
    void keys();
    void comingBackAfterAMissingPhoto_data();
    void comingBackAfterAMissingPhoto();
    void newerStepAbandonsTheDecode();
    void closingDuringADecode();
    void pictureFittedAndCentred_data();
    void pictureFittedAndCentred();
    void paintsNeverWaitForADecode();
    void slideshowShowsPhotosUpright_data();
    void slideshowShowsPhotosUpright();
    void missingFileAndRemovedPhotoPaintBlack();
    void emptyListDoesNothing();
    void closing();

private:
    std::unique_ptr<vlPlayer> makePlayer();
    // Waits until the picture area shows its final picture, then grabs it.
    QImage settledPicture(vlPlayer *player);
    QString label(vlPlayer *player, const char *name);

    std::unique_ptr<vlTestWorkDir> work;
    std::unique_ptr<vlFileList> list;
};

void tst_vlPlayer::init()
{
    work = std::make_unique<vlTestWorkDir>();
    list = std::make_unique<vlFileList>();
    QFileInfoList files;
    for (int i = 0; i < 4; ++i) {
        QImage flat(160, 120, QImage::Format_RGB32);
        flat.fill(photoColour(i));
        const QString path = work->filePath(QStringLiteral("p%1.jpg").arg(i + 1));
        QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(flat, 95)));
        files.append(QFileInfo(path));
    }
    list->addFiles(files, false);
    QCOMPARE(list->count(), 4);
}

void tst_vlPlayer::cleanup()
{
    list.reset();
    work.reset();
}

std::unique_ptr<vlPlayer> tst_vlPlayer::makePlayer()
{
    auto player = std::make_unique<vlPlayer>(nullptr, list->allNodes());
    player->show(); // exec() shows it in the program
    return player;
}

QImage tst_vlPlayer::settledPicture(vlPlayer *player)
{
    auto *area = player->findChild<vlPaintWnd *>(QStringLiteral("paintWnd"));
    if (!area || !QTest::qWaitFor([&] { return area->picture()->isSettled(); }))
        return {};
    return grabbed(area);
}

QString tst_vlPlayer::label(vlPlayer *player, const char *name)
{
    auto *l = player->findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

void tst_vlPlayer::form()
{
    auto player = makePlayer();
    QCOMPARE(player->objectName(), QStringLiteral("vlPlayerClass"));
    QVERIFY(player->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(player->windowState() & Qt::WindowMaximized);
    QVERIFY(player->isVisible());
    for (const char *name : {"btnPre", "btnPlay", "btnPause", "btnNext", "btnExit"}) {
        auto *button = player->findChild<vlPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QCOMPARE(button->size(), QSize(64, 64));
    }
    auto *logo = player->findChild<QLabel *>(QStringLiteral("lblLogo"));
    QVERIFY(logo && !logo->pixmap().isNull());
    QCOMPARE(logo->size(), QSize(200, 45));
    QCOMPARE(label(player.get(), "label"), QStringLiteral("Speed:"));
    // Names come from files: plain text only.
    QCOMPARE(player->findChild<QLabel *>(QStringLiteral("lblName"))->textFormat(), Qt::PlainText);
    QCOMPARE(player->findChild<QLabel *>(QStringLiteral("lblNo"))->textFormat(), Qt::PlainText);

    auto *speed = player->findChild<QComboBox *>(QStringLiteral("cbxSpeed"));
    QVERIFY(speed);
    QCOMPARE(speed->size(), QSize(50, 21));
    QCOMPARE(speed->count(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(speed->itemText(i), QString::number(i + 1));
    QCOMPARE(speed->currentText(), QStringLiteral("3"));

    // The first photo comes with the first tick, after one second.
    QCOMPARE(player->currentIndex(), -1);
    QVERIFY(player->slideTimer()->isActive());
    QCOMPARE(player->slideTimer()->interval(), 1000);
    QCOMPARE(label(player.get(), "lblNo"), QString());
}

void tst_vlPlayer::stepping_data()
{
    // t: timer tick, n: next, p: previous; one expected "N/M" per step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ticks wrap round") << "ttttt" << QStringList {"1/4", "2/4", "3/4", "4/4", "1/4"};
    QTest::newRow("next wraps round") << "nnnnn" << QStringList {"1/4", "2/4", "3/4", "4/4", "1/4"};
    QTest::newRow("previous on the first shows the last") << "np" << QStringList {"1/4", "4/4"};
    QTest::newRow("previous before the first tick shows the last") << "pp" << QStringList {"4/4", "3/4"};
    QTest::newRow("next on the last shows the first") << "pn" << QStringList {"4/4", "1/4"};
    QTest::newRow("a tick follows the new position") << "tppt" << QStringList {"1/4", "4/4", "3/4", "4/4"};
}

void tst_vlPlayer::stepping()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    auto player = makePlayer();
    for (int i = 0; i < steps.size(); ++i) {
        const int interval = player->slideTimer()->interval();
        switch (steps.at(i).toLatin1()) {
        case 't':
            player->slot_timeOut();
            break;
        case 'n':
            QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
            QCOMPARE(player->slideTimer()->interval(), interval); // the timer goes on unchanged
            break;
        default:
            QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPre")), Qt::LeftButton);
            QCOMPARE(player->slideTimer()->interval(), interval);
            break;
        }
        QCOMPARE(label(player.get(), "lblNo"), expected.at(i));
        const int n = expected.at(i).section(QLatin1Char('/'), 0, 0).toInt();
        QCOMPARE(label(player.get(), "lblName"), QStringLiteral("p%1.jpg").arg(n));
        QVERIFY(player->slideTimer()->isActive());
    }
    // The picture is the photo's.
    const QImage shown = settledPicture(player.get());
    QVERIFY(!shown.isNull());
    const int last = expected.last().section(QLatin1Char('/'), 0, 0).toInt() - 1;
    QVERIFY(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), photoColour(last)));
}

void tst_vlPlayer::timerAndSpeed()
{
    auto player = makePlayer();
    QTimer *timer = player->slideTimer();
    auto *speed = player->findChild<QComboBox *>(QStringLiteral("cbxSpeed"));

    // The first tick sets the pace of the selected "3".
    player->slot_timeOut();
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(timer->isActive());
    player->slot_timeOut();
    QCOMPARE(timer->interval(), 3000);

    QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPause")), Qt::LeftButton);
    QVERIFY(!timer->isActive());
    QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPlay")), Qt::LeftButton);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);

    // A speed change while paused resumes at the new pace.
    QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPause")), Qt::LeftButton);
    speed->setCurrentIndex(4);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);
    speed->setCurrentIndex(0);
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(player->currentIndex(), 1); // speed changes do not step
}

void tst_vlPlayer::firstSpeedHolds()
{
    auto player = makePlayer();
    QTimer *timer = player->slideTimer();
    auto *speed = player->findChild<QComboBox *>(QStringLiteral("cbxSpeed"));
    // Chosen before the first photo came: the show keeps that pace.
    speed->setCurrentIndex(4);
    QCOMPARE(timer->interval(), 5000);
    player->slot_timeOut();
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("1/4"));
    QCOMPARE(timer->interval(), 5000);
    QCOMPARE(speed->currentText(), QStringLiteral("5"));
    player->slot_timeOut();
    QCOMPARE(timer->interval(), 5000);
}

void tst_vlPlayer::keys_data()
{
    // One key per letter: l Left, r Right, h Home, e End, u Up, d Down, s Space.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected"); // "N/M" after each key
    QTest::newRow("right steps on, round the end")
        << "rrrrr" << QStringList {"1/4", "2/4", "3/4", "4/4", "1/4"};
    QTest::newRow("left before the first is the last") << "ll" << QStringList {"4/4", "3/4"};
    QTest::newRow("home and end") << "rreh" << QStringList {"1/4", "2/4", "4/4", "1/4"};
    // The speed box has no say over the arrows: Up and Down change nothing.
    QTest::newRow("up and down") << "rud" << QStringList {"1/4", "1/4", "1/4"};
}

void tst_vlPlayer::keys()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    auto player = makePlayer();
    QVERIFY(QTest::qWaitForWindowActive(player.get()));
    auto *speed = player->findChild<QComboBox *>(QStringLiteral("cbxSpeed"));
    // A click on the speed box (as a user picks a speed) does not take the keys.
    QTest::mouseClick(speed, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    const int interval = player->slideTimer()->interval();
    for (int i = 0; i < keys.size(); ++i) {
        const Qt::Key key = keys.at(i) == u'l' ? Qt::Key_Left
            : keys.at(i) == u'r'               ? Qt::Key_Right
            : keys.at(i) == u'h'               ? Qt::Key_Home
            : keys.at(i) == u'e'               ? Qt::Key_End
            : keys.at(i) == u'u'               ? Qt::Key_Up
                                               : Qt::Key_Down;
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : player.get();
        QTest::keyClick(target, key);
        QCOMPARE(label(player.get(), "lblNo"), expected.at(i));
    }
    QCOMPARE(speed->currentText(), QStringLiteral("3"));
    QCOMPARE(player->slideTimer()->interval(), interval);

    // Space pauses and plays; Escape ends the show.
    QVERIFY(player->slideTimer()->isActive());
    QTest::keyClick(player.get(), Qt::Key_Space);
    QVERIFY(!player->slideTimer()->isActive());
    QTest::keyClick(player.get(), Qt::Key_Space);
    QVERIFY(player->slideTimer()->isActive());
    QTest::keyClick(player.get(), Qt::Key_Escape);
    QVERIFY(!player->isVisible());
}

void tst_vlPlayer::comingBackAfterAMissingPhoto_data()
{
    QTest::addColumn<QString>("how"); // back to the first photo after the missing second
    QTest::newRow("previous") << QStringLiteral("previous");
    QTest::newRow("the next round") << QStringLiteral("round");
    QTest::newRow("removed from the list, previous") << QStringLiteral("removed");
}

void tst_vlPlayer::comingBackAfterAMissingPhoto()
{
    QFETCH(QString, how);
    // Two photos; the second one's file goes after it was listed (or the
    // photo leaves the list).
    list->removeNode(list->node(3));
    list->removeNode(list->node(2));
    auto player = makePlayer();
    if (how == QStringLiteral("removed"))
        list->removeNode(list->node(1));
    else
        QVERIFY(QFile::remove(work->filePath(QStringLiteral("p2.jpg"))));
    player->slot_timeOut();
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(0)));
    player->slot_timeOut();
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("2/2"));
    QVERIFY(near(centre(settledPicture(player.get())), Qt::black, 2));
    // Back to the first photo: it is shown again, not left black.
    if (how == QStringLiteral("round"))
        player->slot_timeOut();
    else
        QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPre")), Qt::LeftButton);
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("1/2"));
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(0)));
    // And once more round.
    player->slot_timeOut();
    player->slot_timeOut();
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(0)));
}

void tst_vlPlayer::newerStepAbandonsTheDecode()
{
    // A large photo of noise takes a while to decode; the next step comes first.
    const QString big = work->filePath(QStringLiteral("noise.jpg"));
    QVERIFY(vlTestJpeg::write(big, bigNoiseJpeg()));
    vlPaintWnd area;
    area.resize(1280, 900);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    auto *decoder = area.findChild<vlFittedDecoder *>();
    QVERIFY(decoder);
    QSignalSpy decoded(decoder, &vlFittedDecoder::sig_decoded);
    area.setImagePath(big);
    QVERIFY(QTest::qWaitFor([decoder] { return decoder->isDecoding(); }, 10000));
    area.setImagePath(work->filePath(QStringLiteral("p1.jpg")));
    QTRY_VERIFY(area.picture()->isSettled());
    QVERIFY(near(centre(grabbed(&area)), photoColour(0)));
    // The large photo's decode was given up, and nothing of it came back.
    QCOMPARE(decoder->abandonedDecodes(), 1);
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.first().at(0).toString(), work->filePath(QStringLiteral("p1.jpg")));
}

void tst_vlPlayer::closingDuringADecode()
{
    // The show closes on a large photo still being decoded: the decode is
    // given up, not waited for (the time it takes is measured by the viewer
    // benchmark as viewer-close-during-decode-ratio).
    const QString big = work->filePath(QStringLiteral("noise.jpg"));
    QVERIFY(vlTestJpeg::write(big, bigNoiseJpeg()));
    list->addFiles({QFileInfo(big)}, false);
    auto player = makePlayer();
    QTest::keyClick(player.get(), Qt::Key_End);
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("5/5"));
    auto *decoder = player->findChild<vlFittedDecoder *>();
    QVERIFY(decoder);
    QVERIFY(QTest::qWaitFor([decoder] { return decoder->isDecoding(); }, 10000));
    QPointer<vlFittedDecoder> watched(decoder);
    QTest::keyClick(player.get(), Qt::Key_Escape);
    QVERIFY(!player->isVisible());
    player.reset();
    QVERIFY(!watched);
}

void tst_vlPlayer::pictureFittedAndCentred_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("400 x 300 at its own size") << QSize(400, 300) << QRect(440, 300, 400, 300);
    QTest::newRow("6000 x 4000 fitted") << QSize(6000, 4000) << QRect(0, 23, 1280, 853);
    QTest::newRow("portrait fitted") << QSize(1000, 2000) << QRect(415, 0, 450, 900);
}

void tst_vlPlayer::pictureFittedAndCentred()
{
    QFETCH(QSize, photo);
    QFETCH(QRect, expected);
    QImage flat(photo, QImage::Format_RGB32);
    flat.fill(photoColour(2));
    const QString path = work->filePath(QStringLiteral("big.jpg"));
    QVERIFY(vlTestJpeg::write(path, vlTestJpeg::encode(flat, 80)));

    vlPaintWnd area;
    QCOMPARE(area.size(), QSize(400, 300));
    QVERIFY(area.testAttribute(Qt::WA_OpaquePaintEvent));
    area.resize(1280, 900);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImagePath(path);
    QTRY_VERIFY(area.picture()->isSettled());
    const QImage shown = grabbed(&area);
    QCOMPARE(shown.size(), QSize(1280, 900));
    // Inside the expected rectangle the photo, just outside black.
    for (const QPoint p : {expected.topLeft(), expected.bottomRight(), expected.center()})
        QVERIFY2(near(shown.pixelColor(p), photoColour(2)),
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint p : {expected.topLeft() - QPoint(1, 1), expected.bottomRight() + QPoint(1, 1)}) {
        if (shown.rect().contains(p))
            QVERIFY(near(shown.pixelColor(p), Qt::black, 2));
    }
}

void tst_vlPlayer::paintsNeverWaitForADecode()
{
    vlPaintWnd area;
    area.resize(320, 240);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QString first = work->filePath(QStringLiteral("p1.jpg"));
    const QString second = work->filePath(QStringLiteral("p2.jpg"));
    area.setImagePath(first);
    QTRY_VERIFY(area.picture()->isSettled());
    QVERIFY(near(centre(grabbed(&area)), photoColour(0)));

    // A repaint draws the kept picture: the file is not read again.
    QVERIFY(QFile::rename(first, first + QStringLiteral(".gone")));
    area.repaint();
    QVERIFY(near(centre(grabbed(&area)), photoColour(0)));
    QVERIFY(area.picture()->isSettled());

    // The next photo is decoded on the side: a paint right after the step
    // (before the event loop could deliver any decode) shows the previous one.
    area.setImagePath(second);
    QVERIFY(near(centre(grabbed(&area)), photoColour(0)));
    QVERIFY(!area.picture()->isSettled());
    QTRY_VERIFY(area.picture()->isSettled());
    QVERIFY(near(centre(grabbed(&area)), photoColour(1)));

    // A new size is decoded anew, for the new size.
    area.resize(100, 60);
    QTRY_VERIFY(area.picture()->isSettled());
    const QImage small = grabbed(&area);
    QVERIFY(near(small.pixelColor(10, 0), photoColour(1))); // 80 x 60, centred: x 10 to 89
    QVERIFY(near(small.pixelColor(9, 30), Qt::black, 2));
}

void tst_vlPlayer::slideshowShowsPhotosUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o;
}

void tst_vlPlayer::slideshowShowsPhotosUpright()
{
    QFETCH(int, orientation);
    const QString path = work->filePath(QStringLiteral("turned.jpg"));
    QVERIFY(vlTestJpeg::write(path,
                              vlTestJpeg::jpegWithOrientation(vlTestJpeg::quarters(200, 150), orientation)));
    vlPaintWnd area;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImagePath(path);
    QTRY_VERIFY(area.picture()->isSettled());
    QVERIFY(vlTestJpeg::showsQuartersUpright(grabbed(&area), QRect(100, 75, 200, 150)));
}

void tst_vlPlayer::missingFileAndRemovedPhotoPaintBlack()
{
    auto player = makePlayer();
    QVERIFY(QFile::remove(work->filePath(QStringLiteral("p2.jpg"))));
    player->slot_timeOut();
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(0)));

    // The file has gone: black, no name, and the show goes on.
    player->slot_timeOut();
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("2/4"));
    QCOMPARE(label(player.get(), "lblName"), QString());
    QImage shown = settledPicture(player.get());
    QVERIFY(!shown.isNull());
    QVERIFY(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::black, 2));

    // The photo on screen leaves its list (as uploaded photos do at the end of
    // a run): black at once.
    player->slot_timeOut();
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(2)));
    list->removeNode(list->node(2));
    QCOMPARE(label(player.get(), "lblName"), QString());
    shown = settledPicture(player.get());
    QVERIFY(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::black, 2));

    // Next comes the last photo, then round to the first.
    player->slot_timeOut();
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("4/4"));
    QVERIFY(near(centre(settledPicture(player.get())), photoColour(3)));
    list->clearAll();
    player->slot_timeOut();
    QCOMPARE(label(player.get(), "lblNo"), QStringLiteral("1/4"));
    QCOMPARE(label(player.get(), "lblName"), QString());
}

void tst_vlPlayer::emptyListDoesNothing()
{
    vlPlayer player(nullptr, {});
    player.show();
    player.slot_timeOut();
    player.on_btnNext_clicked();
    player.on_btnPre_clicked();
    QCOMPARE(player.currentIndex(), -1);
    QCOMPARE(label(&player, "lblNo"), QString());
    const QImage shown = settledPicture(&player);
    QVERIFY(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::black, 2));
}

void tst_vlPlayer::closing()
{
    auto player = makePlayer();
    QVERIFY(QTest::qWaitForWindowExposed(player.get()));
    // The buttons keep their presses.
    QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
    QTest::mouseClick(player->findChild<vlPushButton *>(QStringLiteral("btnPause")), Qt::LeftButton);
    QVERIFY(player->isVisible());
    // A press on the picture ends the show.
    QTest::mousePress(player->findChild<vlPaintWnd *>(QStringLiteral("paintWnd")), Qt::LeftButton);
    QVERIFY(!player->isVisible());

    auto again = makePlayer();
    QTest::mouseClick(again->findChild<vlPushButton *>(QStringLiteral("btnExit")), Qt::LeftButton);
    QVERIFY(!again->isVisible());
}

QTEST_MAIN(tst_vlPlayer)
#include "tst_vlPlayer.moc"
