#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlFolderLister.h"
#include "photos/vlImageThreads.h"
#include "photos/vlPickItemDelegate.h"
#include "photos/vlSelectFiles.h"
#include "photos/vlSightLoader.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

#include <atomic>
#include <memory>

namespace {

// What the readers' test hook sees; static, since a reader may outlive a
// failed test function.
std::atomic<int> slowEntriesRead {0};
std::atomic<bool> slowGateOpen {true};

// Every entry of `slow` takes 10 ms, as on a network share; while the gate is
// shut an entry waits for it (at most 20 s).
void slowFolderHook(const QString &slow)
{
    vlFolderLister::setEntryHook([slow](const QString &folder, const QString &) {
        if (folder != slow)
            return;
        QElapsedTimer waited;
        waited.start();
        while (!slowGateOpen && waited.elapsed() < 20000)
            QThread::msleep(1);
        QThread::msleep(10);
        ++slowEntriesRead;
    });
}

bool inNameOrder(vlFileList *list)
{
    for (int row = 1; row < list->count(); ++row) {
        if (list->node(row - 1)->fileName().compare(list->node(row)->fileName(), Qt::CaseInsensitive) > 0)
            return false;
    }
    return true;
}

} // namespace

// The selection dialog over a folder of thousands of photos: no widget per
// photo, thumbnails decoded near sight only and kept within a byte budget,
// the folder read in batches, its decodes dropped when another folder is shown.
class tst_bigFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawnByTheListNotByWidgets();
    void shownName_data();
    void shownName();
    void listingComesInBatches();
    void cacheStaysWithinItsBudgetWhileScrolling();
    void leavingAFolderDropsItsDecodes();
    void slowFolderShowsRowsAsItReads();
    void batchesKeepNameOrderTicksAndSelectAll();

private:
    static constexpr int kBigFolder = 2000;
    static constexpr qint64 kThumbnailBytes = 100 * 75 * 4;

    static vlFileList *fileList(const vlSelectFiles &dialog)
    {
        return dialog.findChild<vlFileList *>(QStringLiteral("fileList"));
    }
    static void show(vlSelectFiles &dialog, const QString &folder)
    {
        QSignalSpy listed(&dialog, &vlSelectFiles::sig_folderListed);
        dialog.slot_URLChanged(folder);
        QVERIFY(listed.wait(10000));
    }
    // Every photo in sight holds its thumbnail.
    static bool sightDecoded(vlFileList *list)
    {
        const auto [first, last] = list->sightLoader()->rowsInSight();
        if (first < 0)
            return false;
        for (int row = first; row <= last; ++row) {
            if (list->node(row)->thumbnail().isNull())
                return false;
        }
        return true;
    }

    QTemporaryDir m_shared; // the big folder, made once
    QString m_big;
    std::unique_ptr<vlTestWorkDir> work;
};

void tst_bigFolder::initTestCase()
{
    QCursor::setPos(3000, 3000);
    // Hard links to one small photo: a big folder that costs no disk space.
    m_big = m_shared.filePath(QStringLiteral("big"));
    QVERIFY(QDir().mkpath(m_big));
    const QString first = m_big + QStringLiteral("/IMG_0000.jpg");
    vlTestJpeg::write(first, vlTestJpeg::jpeg(100, 75));
    const QByteArray source = QFile::encodeName(first);
    for (int i = 1; i < kBigFolder; ++i) {
        const QByteArray link
            = QFile::encodeName(m_big + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QCOMPARE(::link(source.constData(), link.constData()), 0);
    }
}

void tst_bigFolder::init()
{
    work = std::make_unique<vlTestWorkDir>();
    const QString home = work->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
}

void tst_bigFolder::cleanup()
{
    slowGateOpen = true;
    QTRY_COMPARE(vlFolderLister::runningReaders(), 0);
    vlFolderLister::setEntryHook({});
    work.reset();
}

void tst_bigFolder::drawnByTheListNotByWidgets()
{
    // A name that looks like markup stays text: in the tool tip (escaped) and
    // in the drawn name.
    const QString folder = work->filePath(QStringLiteral("f"));
    vlTestJpeg::write(folder + QStringLiteral("/<b>bold<i>  two.jpg"), vlTestJpeg::jpeg(400, 300));
    vlTestJpeg::write(folder + QStringLiteral("/plain.jpg"), vlTestJpeg::jpeg(400, 300));
    vlSelectFiles dialog;
    dialog.show();
    show(dialog, folder);
    vlFileList *list = fileList(dialog);
    QCOMPARE(list->count(), 2);
    QVERIFY(list->findChildren<vlFileNodeUI *>().isEmpty());
    vlFileNode *marked = list->node(0);
    QCOMPARE(marked->fileName(), QStringLiteral("<b>bold<i>  two.jpg"));
    QCOMPARE(marked->toolTip(), QStringLiteral("<p style='white-space:pre'>&lt;b&gt;bold&lt;i&gt;  two</p>"));
    QTRY_VERIFY(sightDecoded(list));

    // A press ticks the photo: the count line and the tick picture in the
    // middle of its square follow; a second press takes both back.
    const QRect item = list->visualItemRect(marked);
    auto tickArea = [&] {
        return list->viewport()->grab(QRect(item.topLeft() + QPoint(45, 45), QSize(40, 40))).toImage();
    };
    const QImage plain = tickArea();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.topLeft() + QPoint(60, 60));
    QCOMPARE(marked->checkState(), Qt::Checked);
    QVERIFY(marked->isSelected());
    const QString oneTicked = QStringLiteral("You select 1files, sum of size %1M")
                                  .arg(double(marked->fileSize()) / 1048576.0, 0, 'f', 2);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblSelectInfo"))->text(), oneTicked);
    QVERIFY(tickArea() != plain);
    QCOMPARE(dialog.checkedFiles().size(), 1);
    // A double click only selects (the press before it ticks, as any press does).
    vlFileNode *other = list->node(1);
    const QPointF at = list->visualItemRect(other).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.toPoint());
    QCOMPARE(other->checkState(), Qt::Checked);
    QMouseEvent dclick(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &dclick);
    QCOMPARE(other->checkState(), Qt::Checked);
    QVERIFY(other->isSelected());
    QCOMPARE(list->checkedCount(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.toPoint());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.topLeft() + QPoint(60, 60));
    QCOMPARE(marked->checkState(), Qt::Unchecked);
    QCOMPARE(tickArea(), plain);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblSelectInfo"))->text(),
             QStringLiteral("You select 0files, sum of size 0.00M"));
}

void tst_bigFolder::shownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    const QString longName = QStringLiteral("a").repeated(30) + QStringLiteral("b").repeated(30);
    QTest::newRow("fits") << QStringLiteral("IMG_0001") << 500 << QStringLiteral("IMG_0001");
    QTest::newRow("at most 50 characters, middle cut")
        << longName << 5000
        << QStringLiteral("a").repeated(24) + QChar(0x2026) + QStringLiteral("b").repeated(25);
    QTest::newRow("markup stays text") << QStringLiteral("<i>x</i>") << 500 << QStringLiteral("<i>x</i>");
}

void tst_bigFolder::shownName()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(vlPickItemDelegate::shownName(name, QFontMetrics(QFont()), width), shown);
    // Too narrow a field keeps both ends of the name.
    const QString narrow = vlPickItemDelegate::shownName(name + name, QFontMetrics(QFont()), 40);
    QVERIFY(narrow.size() < 2 * name.size());
}

void tst_bigFolder::listingComesInBatches()
{
    vlSelectFiles dialog;
    dialog.show();
    vlFileList *list = fileList(dialog);
    QSignalSpy counts(list, &vlFileList::sig_countChanged);
    show(dialog, m_big);
    QCOMPARE(list->count(), kBigFolder);
    // One count per batch, each a turn of the event loop, growing to the whole.
    QVERIFY(counts.size() >= kBigFolder / vlFolderLister::BatchSize);
    QCOMPARE(counts.first().first().toInt(), 0); // the folder before emptied at once
    QCOMPARE(counts.at(1).first().toInt(), vlFolderLister::BatchSize);
    QCOMPARE(counts.last().first().toInt(), kBigFolder);
    QCOMPARE(list->node(0)->fileName(), QStringLiteral("IMG_0000.jpg"));
    QCOMPARE(list->node(kBigFolder - 1)->fileName(), QStringLiteral("IMG_1999.jpg"));
    // Only what is in sight and near it is decoded.
    QTRY_VERIFY(sightDecoded(list));
    const int pending = int(list->threads()->loader()->pendingRequests().size());
    QVERIFY2(pending <= 2 * list->sightLoader()->margin(), qPrintable(QString::number(pending)));
}

void tst_bigFolder::cacheStaysWithinItsBudgetWhileScrolling()
{
    vlSelectFiles dialog;
    dialog.show();
    vlFileList *list = fileList(dialog);
    vlSightLoader *sight = list->sightLoader();
    // Room for 40 thumbnails: less than the rows in sight and their margin.
    const qint64 budget = 40 * kThumbnailBytes;
    sight->cache()->setBudget(budget);
    show(dialog, m_big);
    int decodes = 0;
    for (int row = 0; row < list->count(); ++row)
        connect(list->node(row), &vlFileNode::sig_thumbnailLoaded, this, [&decodes] { ++decodes; });
    QScrollBar *bar = list->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    int everDecoded = 0;
    const QList<double> positions {0.0, 0.1, 0.35, 0.6, 0.85, 1.0, 0.5, 0.0};
    for (double at : positions) {
        bar->setValue(int(at * bar->maximum()));
        QTRY_VERIFY(sightDecoded(list));
        QTRY_VERIFY(list->threads()->loader()->pendingRequests().isEmpty()
                    && !list->threads()->loader()->busyNode());
        QCoreApplication::processEvents(); // the last reports
        qint64 held = 0;
        int holding = 0;
        for (int row = 0; row < list->count(); ++row) {
            const QImage thumbnail = list->node(row)->thumbnail();
            if (thumbnail.isNull())
                continue;
            held += thumbnail.sizeInBytes();
            ++holding;
        }
        everDecoded = std::max(everDecoded, holding);
        QVERIFY2(held <= budget, qPrintable(QStringLiteral("%1 bytes at %2").arg(held).arg(at)));
        QCOMPARE(sight->cache()->bytes(), held);
    }
    QVERIFY(everDecoded >= 12);
    // Only the rows in sight and their margin were ever decoded, not the folder.
    const auto [first, last] = sight->rowsInSight();
    const int perPosition = last - first + 1 + 2 * sight->margin();
    QVERIFY2(decodes <= positions.size() * perPosition, qPrintable(QString::number(decodes)));
    QVERIFY(decodes < kBigFolder / 2);
    // The bar's arrows and the wheel move by rows of the grid.
    int next = 1;
    while (list->visualItemRect(list->node(next)).top() == list->visualItemRect(list->node(0)).top())
        ++next;
    QCOMPARE(bar->singleStep(),
             list->visualItemRect(list->node(next)).top() - list->visualItemRect(list->node(0)).top());
}

void tst_bigFolder::leavingAFolderDropsItsDecodes()
{
    const QString small = work->filePath(QStringLiteral("small"));
    vlTestJpeg::write(small + QStringLiteral("/one.jpg"), vlTestJpeg::jpeg(400, 300));
    vlSelectFiles dialog;
    dialog.show();
    vlFileList *list = fileList(dialog);
    _loadThread *loader = list->threads()->loader();
    loader->setWorkers(1);
    show(dialog, m_big);
    // Scrolled to rows not decoded yet: they and their margin are asked for at once.
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QVERIFY(loader->pendingRequests().size() > 10);

    QSignalSpy listed(&dialog, &vlSelectFiles::sig_folderListed);
    dialog.slot_URLChanged(small);
    // At once: none of the big folder's decodes waits any more.
    QVERIFY(loader->pendingRequests().isEmpty());
    QCOMPARE(list->count(), 0);
    QVERIFY(listed.wait(5000));
    QCOMPARE(list->count(), 1);
    QTRY_VERIFY(!list->node(0)->thumbnail().isNull());
    QTRY_COMPARE(list->sightLoader()->cache()->size(), 1);

    // Leaving a folder still being read, right after its first batch: its
    // remaining batches never come.
    QSignalSpy counts(list, &vlFileList::sig_countChanged);
    bool left = false;
    connect(list, &vlFileList::sig_countChanged, this, [&](int n) {
        if (n > 0 && !left) {
            left = true;
            dialog.slot_URLChanged(small);
        }
    });
    dialog.slot_URLChanged(m_big);
    QVERIFY(listed.wait(5000));
    QVERIFY(left);
    QCOMPARE(list->count(), 1);
    QVERIFY(!dialog.isListing());
    QCoreApplication::processEvents();
    QCOMPARE(list->count(), 1);
    for (const QList<QVariant> &count : std::as_const(counts))
        QVERIFY(count.first().toInt() <= vlFolderLister::BatchSize);

    // Leaving a folder before it has been read at all: what its reader finds
    // later is not shown.
    dialog.slot_URLChanged(m_big);
    dialog.slot_URLChanged(small);
    QVERIFY(listed.wait(5000));
    auto *lister = dialog.findChild<vlFolderLister *>();
    QTRY_VERIFY(!lister->isReading());
    QCoreApplication::processEvents(); // what the readers posted
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->node(0)->fileName(), QStringLiteral("one.jpg"));
}

// A folder read slowly shows its first rows long before its end, a folder
// left stops being read at its next entry, and closing the dialog waits for
// no reader.
void tst_bigFolder::slowFolderShowsRowsAsItReads()
{
    const QString slow = work->filePath(QStringLiteral("slow"));
    QVERIFY(QDir().mkpath(slow));
    const QByteArray source = QFile::encodeName(m_big + QStringLiteral("/IMG_0000.jpg"));
    for (int i = 0; i < 400; ++i) {
        const QByteArray link
            = QFile::encodeName(slow + QStringLiteral("/S_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QCOMPARE(::link(source.constData(), link.constData()), 0);
    }
    const QString small = work->filePath(QStringLiteral("small"));
    vlTestJpeg::write(small + QStringLiteral("/one.jpg"), vlTestJpeg::jpeg(100, 75));
    slowEntriesRead = 0;
    slowFolderHook(slow);

    auto dialog = std::make_unique<vlSelectFiles>();
    dialog->show();
    vlFileList *list = fileList(*dialog);
    dialog->slot_URLChanged(slow);
    QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0, 10000);
    QVERIFY2(slowEntriesRead < 300, qPrintable(QString::number(slowEntriesRead)));
    QVERIFY(inNameOrder(list));

    // Left: its reader stops at its next entry.
    QSignalSpy listed(dialog.get(), &vlSelectFiles::sig_folderListed);
    dialog->slot_URLChanged(small);
    const int readWhenLeft = slowEntriesRead;
    QVERIFY(listed.wait(5000));
    QTRY_COMPARE(vlFolderLister::runningReaders(), 0);
    QVERIFY2(slowEntriesRead <= readWhenLeft + 1, qPrintable(QString::number(slowEntriesRead)));
    QCOMPARE(list->count(), 1);

    // Closed while a reader waits on its disk: the dialog goes at once.
    slowGateOpen = false;
    dialog->slot_URLChanged(slow);
    QTRY_VERIFY(slowEntriesRead > readWhenLeft + 1 || vlFolderLister::runningReaders() == 1);
    dialog.reset();
    QCOMPARE(vlFolderLister::runningReaders(), 1);
    slowGateOpen = true;
    QTRY_COMPARE(vlFolderLister::runningReaders(), 0);
}

// Batches come in the folder's own order and are put in name order; a tick
// stays with its photo as rows are inserted around it; "select all" covers
// the batches still to come of its folder, and not the next folder.
void tst_bigFolder::batchesKeepNameOrderTicksAndSelectAll()
{
    const QString small = work->filePath(QStringLiteral("small"));
    vlTestJpeg::write(small + QStringLiteral("/one.jpg"), vlTestJpeg::jpeg(100, 75));
    vlSelectFiles dialog;
    dialog.show();
    vlFileList *list = fileList(dialog);
    auto *selectAll = dialog.findChild<QCheckBox *>(QStringLiteral("cbSelectAll"));
    QVERIFY(selectAll);

    QString ticked;
    QMetaObject::Connection first = connect(list, &vlFileList::sig_countChanged, this, [&](int n) {
        if (n > 0 && ticked.isEmpty()) {
            vlFileNode *last = list->node(n - 1);
            last->setCheckState(Qt::Checked);
            ticked = last->absoluteFilePath();
        }
    });
    show(dialog, m_big);
    disconnect(first);
    QCOMPARE(list->count(), kBigFolder);
    QVERIFY(inNameOrder(list));
    QVERIFY(!ticked.isEmpty());
    QCOMPARE(list->checkedFiles(), QFileInfoList {QFileInfo(ticked)});

    bool pressed = false;
    first = connect(list, &vlFileList::sig_countChanged, this, [&](int n) {
        if (n > 0 && !pressed) {
            pressed = true;
            selectAll->setChecked(true);
        }
    });
    show(dialog, m_big);
    disconnect(first);
    QVERIFY(pressed);
    QCOMPARE(list->checkedCount(), kBigFolder);

    show(dialog, small);
    QVERIFY(!selectAll->isChecked());
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->checkedCount(), 0);
}

QTEST_MAIN(tst_bigFolder)
#include "tst_bigFolder.moc"
