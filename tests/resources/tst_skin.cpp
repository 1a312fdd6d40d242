// The skin compiled into velmora_resources: every picture the program's code
// names and every picture of the table in resources/README.md loads, at the size
// the table gives, and each "_hover" twin matches its picture's size while
// looking different. Linking velmora_resources is all this test does to get
// the pictures: no Q_INIT_RESOURCE call, as in the program.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// A row of the picture table; the test class keeps them, so not file-local.
struct TableRow
{
    QString name;
    QSize size;
    QString twin; // empty when the picture has no hover twin
};

namespace {

const QString kPrefix = QStringLiteral(":/Resources/");

QString sourceDir()
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR");
}

// Reads the rows "| `name` | W × H | `twin` or – | ... |" of the picture table.
QList<TableRow> readTable(QString *error)
{
    QFile f(sourceDir() + QStringLiteral("/resources/README.md"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(f.fileName());
        return {};
    }
    static const QRegularExpression row(QStringLiteral(
        "^\\|\\s*`([^`]+)`\\s*\\|\\s*(\\d+)\\s*[×x]\\s*(\\d+)\\s*\\|\\s*(?:`([^`]+)`)?[^|]*\\|"));
    QList<TableRow> rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const auto m = row.match(line);
        if (m.hasMatch())
            rows.append({m.captured(1), QSize(m.captured(2).toInt(), m.captured(3).toInt()), m.captured(4)});
    }
    return rows;
}

// String literals naming a picture, in the program's sources and forms.
QList<QPair<QString, QString>> namesInSources()
{
    static const QRegularExpression literal(QStringLiteral("[\">](:/Resources/[A-Za-z0-9_./-]+)[\"<]"));
    const QStringList folders {QStringLiteral("app"),    QStringLiteral("ui"),     QStringLiteral("site"),
                               QStringLiteral("photos"), QStringLiteral("upload"), QStringLiteral("viewer"),
                               QStringLiteral("editor"), QStringLiteral("update")};
    QList<QPair<QString, QString>> found; // where, name
    for (const QString &folder : folders) {
        QDirIterator it(
            sourceDir() + QLatin1Char('/') + folder,
            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"), QStringLiteral("*.qrc")},
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                const int line = text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1;
                found.append({QStringLiteral("%1:%2").arg(path.mid(sourceDir().size() + 1)).arg(line),
                              hit.captured(1)});
            }
        }
    }
    return found;
}

// Share of pixels that differ noticeably between two pictures of one size.
double differingShare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *pa = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *pb = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qAbs(qRed(pa[col]) - qRed(pb[col])) + qAbs(qGreen(pa[col]) - qGreen(pb[col]))
                + qAbs(qBlue(pa[col]) - qBlue(pb[col])) + qAbs(qAlpha(pa[col]) - qAlpha(pb[col]));
            if (d > 24)
                ++differing;
        }
    }
    return double(differing) / (x.width() * x.height());
}

} // namespace

class tst_skin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablePicture_data();
    void tablePicture();
    void hoverTwin_data();
    void hoverTwin();
    void nameInSource_data();
    void nameInSource();
    void resourceTreeMatchesTable();
    void nameWithoutSuffixFindsJpeg();

private:
    QList<TableRow> m_table;
};

void tst_skin::initTestCase()
{
    QVERIFY2(!sourceDir().isEmpty(), "VELMORA_SOURCE_DIR is not set");
    QString error;
    m_table = readTable(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A table that parses to a handful of rows means the format drifted.
    QVERIFY2(m_table.size() >= 50, qPrintable(QStringLiteral("only %1 rows read").arg(m_table.size())));
}

void tst_skin::tablePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const TableRow &r : std::as_const(m_table)) {
        QTest::newRow(qPrintable(r.name)) << r.name << r.size;
        if (!r.twin.isEmpty())
            QTest::newRow(qPrintable(r.twin)) << r.twin << r.size;
    }
}

void tst_skin::tablePicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage img(kPrefix + name);
    QVERIFY2(!img.isNull(), qPrintable(kPrefix + name + QStringLiteral(" is missing or unreadable")));
    QCOMPARE(img.size(), size);
    // Pixmaps are what the widgets use.
    QCOMPARE(QPixmap(kPrefix + name).size(), size);
    // The file holds what its suffix says (PNG keeps transparency, JPEG is opaque).
    const QByteArray format = QImageReader(kPrefix + name).format();
    QCOMPARE(format, name.section(QLatin1Char('.'), -1).toLower().toLatin1().replace("jpg", "jpeg"));
}

void tst_skin::hoverTwin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin");
    for (const TableRow &r : std::as_const(m_table)) {
        if (!r.twin.isEmpty())
            QTest::newRow(qPrintable(r.name)) << r.name << r.twin;
    }
}

void tst_skin::hoverTwin()
{
    QFETCH(QString, name);
    QFETCH(QString, twin);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QCOMPARE(twin, name.left(dot) + QStringLiteral("_hover") + name.mid(dot));
    const QImage normal(kPrefix + name);
    const QImage hover(kPrefix + twin);
    QVERIFY(!normal.isNull());
    QVERIFY(!hover.isNull());
    QCOMPARE(hover.size(), normal.size());
    // Highlighted, not a copy: a good part of the picture changes.
    const double share = differingShare(normal, hover);
    QVERIFY2(share > 0.15, qPrintable(QStringLiteral("only %1% of the pixels change").arg(share * 100)));
}

void tst_skin::nameInSource_data()
{
    QTest::addColumn<QString>("path");
    const auto found = namesInSources();
    for (const auto &[where, path] : found)
        QTest::newRow(qPrintable(where + QLatin1Char(' ') + path)) << path;
    if (found.isEmpty())
        QTest::newRow("no picture named in the sources yet") << QString();
}

void tst_skin::nameInSource()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the sources name no picture");
    // QImage goes through QImageReader, which also tries the known suffixes
    // for a name given without one, as the program's labels do.
    const QImage img(path);
    QVERIFY2(!img.isNull(), qPrintable(path + QStringLiteral(" is missing or unreadable")));
    const QString name = path.mid(kPrefix.size());
    bool listed = false;
    for (const TableRow &r : std::as_const(m_table))
        listed = listed || r.name == name || r.twin == name || r.name.section(QLatin1Char('.'), 0, 0) == name;
    QVERIFY2(listed, qPrintable(name + QStringLiteral(" is not in the table of resources/README.md")));
}

void tst_skin::resourceTreeMatchesTable()
{
    QSet<QString> listed;
    for (const TableRow &r : std::as_const(m_table)) {
        listed.insert(r.name);
        if (!r.twin.isEmpty())
            listed.insert(r.twin);
    }
    QSet<QString> compiled;
    QDirIterator it(QStringLiteral(":/Resources"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        compiled.insert(it.next().mid(kPrefix.size()));
    QStringList unlisted = QSet<QString>(compiled).subtract(listed).values();
    QStringList missing = QSet<QString>(listed).subtract(compiled).values();
    unlisted.sort();
    missing.sort();
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("not in the table: ") + unlisted.join(u' ')));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not compiled in: ") + missing.join(u' ')));
}

void tst_skin::nameWithoutSuffixFindsJpeg()
{
    // The editor's panels name their pictures without a suffix.
    for (const QString &name : {QStringLiteral("e_f_display"), QStringLiteral("e_f_modify")}) {
        QImageReader reader(kPrefix + name);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QPixmap pm(kPrefix + name);
        QVERIFY2(!pm.isNull(), qPrintable(name));
        QCOMPARE(pm.size(), QSize(231, 120));
    }
    // The empty-list picture keeps its upper-case suffix.
    QVERIFY(!QPixmap(kPrefix + QStringLiteral("noSelectImage.PNG")).isNull());
}

QTEST_MAIN(tst_skin)
#include "tst_skin.moc"
