// The skin compiled into velmora_resources: every picture the program's code
// names and every picture of the table in resources/README.md loads, at the size
// the table gives, and each "_hover" twin matches its picture's size while
// looking different. Every picture has its drawing at twice the size ("@2x"),
// and every picture that carries a word has its drawing in each shipped
// language, with the words of that language's translation. Linking
// velmora_resources is all this test does to get the pictures: no
// Q_INIT_RESOURCE call, as in the program.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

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

// The skin's description.
QJsonObject readSkin(QString *error)
{
    QFile f(sourceDir() + QStringLiteral("/resources/skin/skin.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(f.fileName());
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Picture name -> the texts drawn on it, in the order they are drawn: its own
// word, then those of its text layers.
QMap<QString, QStringList> picturesTexts(const QJsonObject &skin)
{
    QMap<QString, QStringList> all;
    const QJsonArray pictures = skin.value(QStringLiteral("pictures")).toArray();
    for (const QJsonValue &v : pictures) {
        const QJsonObject picture = v.toObject();
        QStringList texts {picture.value(QStringLiteral("text")).toString()};
        const QJsonArray layers = picture.value(QStringLiteral("layers")).toArray();
        for (const QJsonValue &layer : layers)
            if (layer.toObject().value(QStringLiteral("type")).toString() == QStringLiteral("text"))
                texts << layer.toObject().value(QStringLiteral("text")).toString();
        texts.removeAll(QString());
        all.insert(picture.value(QStringLiteral("name")).toString(), texts);
    }
    return all;
}

// Picture name -> the words it carries that are to be translated: all its
// texts except those the description keeps as they are (names, signs).
QMap<QString, QStringList> wordedPictures(const QJsonObject &skin)
{
    const QJsonObject untranslated = skin.value(QStringLiteral("untranslated")).toObject();
    QMap<QString, QStringList> worded;
    const QMap<QString, QStringList> all = picturesTexts(skin);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QStringList texts = it.value();
        texts.removeIf([&](const QString &t) { return untranslated.contains(t); });
        if (!texts.isEmpty())
            worded.insert(it.key(), texts);
    }
    return worded;
}

// The texts a drawn picture shows, as skingen recorded them in the file.
QStringList drawnWords(const QString &path)
{
    const QString words = QImageReader(path).text(QStringLiteral("Words"));
    return words.isEmpty() ? QStringList() : words.split(QLatin1Char('|'));
}

// The shipped languages: resources/translations/velmora_<code>.ts.
QStringList languages()
{
    QStringList codes;
    QDirIterator it(sourceDir() + QStringLiteral("/resources/translations"), {QStringLiteral("velmora_*.ts")},
                    QDir::Files);
    while (it.hasNext())
        codes << QFileInfo(it.next()).completeBaseName().mid(int(qstrlen("velmora_")));
    codes.sort();
    return codes;
}

struct SkinWord
{
    QString translation;
    bool unfinished = false;
};

// The messages of the context "vlSkin" in a translation source.
QMap<QString, SkinWord> skinWordsIn(const QString &code, QString *error)
{
    QFile f(sourceDir() + QStringLiteral("/resources/translations/velmora_%1.ts").arg(code));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(f.fileName());
        return {};
    }
    QMap<QString, SkinWord> words;
    QXmlStreamReader xml(&f);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && context == QLatin1String("vlSkin")) {
            const bool unfinished
                = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            words.insert(source, {xml.readElementText(), unfinished});
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("%1: %2").arg(f.fileName(), xml.errorString());
    return words;
}

// "ok.png" -> "ok@2x.png".
QString sharpName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// How steeply a picture changes from one pixel to the next (squared, so an
// edge drawn across one pixel rates twice one smeared across two): the
// strokes and outlines of a drawing rate high, an enlargement low.
double sharpness(const QImage &image)
{
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    auto step = [](QRgb a, QRgb b) {
        const double g = qGray(a) * qAlpha(a) / 255.0 - qGray(b) * qAlpha(b) / 255.0;
        const double t = qAlpha(a) - qAlpha(b);
        return g * g + t * t;
    };
    for (int row = 1; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *above = reinterpret_cast<const QRgb *>(x.constScanLine(row - 1));
        for (int col = 1; col < x.width(); ++col)
            sum += step(p[col], p[col - 1]) + step(p[col], above[col]);
    }
    return sum / (x.width() * x.height());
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
    void sharpDrawing_data();
    void sharpDrawing();
    void resourceTreeMatchesTable();
    void nameWithoutSuffixFindsJpeg();
    void everyWordIsTranslated_data();
    void everyWordIsTranslated();
    void languageDrawing_data();
    void languageDrawing();

private:
    QList<TableRow> m_table;
    QJsonObject m_skin;
};

void tst_skin::initTestCase()
{
    QVERIFY2(!sourceDir().isEmpty(), "VELMORA_SOURCE_DIR is not set");
    QString error;
    m_table = readTable(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A table that parses to a handful of rows means the format drifted.
    QVERIFY2(m_table.size() >= 50, qPrintable(QStringLiteral("only %1 rows read").arg(m_table.size())));
    m_skin = readSkin(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!languages().isEmpty());
    // The description's words: more than a handful, or its format drifted.
    QVERIFY(wordedPictures(m_skin).size() >= 20);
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
    // It shows its English words.
    const QString own
        = name.contains(QStringLiteral("_hover.")) ? QString(name).remove(QStringLiteral("_hover")) : name;
    QCOMPARE(drawnWords(kPrefix + name), picturesTexts(m_skin).value(own));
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

void tst_skin::sharpDrawing_data()
{
    tablePicture_data();
}

void tst_skin::sharpDrawing()
{
    // The @2x file is the picture drawn again at twice the size: Qt reads it
    // at device pixel ratio 2, so it lays out at the 1x size, and it holds
    // finer detail than the 1x picture enlarged.
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = kPrefix + sharpName(name);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QImageReader(kPrefix + name).format());
    const QImage sharp = reader.read();
    QVERIFY2(!sharp.isNull(), qPrintable(path + QStringLiteral(" is missing or unreadable")));
    QCOMPARE(sharp.size(), size * 2);
    QCOMPARE(sharp.devicePixelRatio(), 2.0);

    const QImage normal(kPrefix + name);
    // The same drawing: shrunk to 1x it matches the 1x picture closely.
    const QImage shrunk = sharp.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double share = differingShare(shrunk, normal);
    QVERIFY2(share < 0.25, qPrintable(QStringLiteral("%1% of the pixels differ").arg(share * 100)));
    // Not the 1x picture enlarged.
    const QImage enlarged = normal.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(sharpness(sharp) > 1.5 * sharpness(enlarged),
             qPrintable(QStringLiteral("sharpness %1 against %2 enlarged")
                            .arg(sharpness(sharp))
                            .arg(sharpness(enlarged))));
}

void tst_skin::resourceTreeMatchesTable()
{
    // The table's pictures at 1x and 2x, and each language's drawing of those
    // that carry words.
    const QMap<QString, QStringList> worded = wordedPictures(m_skin);
    QSet<QString> listed;
    for (const TableRow &r : std::as_const(m_table)) {
        QStringList names {r.name};
        if (!r.twin.isEmpty())
            names << r.twin;
        for (const QString &n : std::as_const(names)) {
            listed << n << sharpName(n);
            if (worded.contains(r.name))
                for (const QString &code : languages())
                    listed << code + QLatin1Char('/') + n << code + QLatin1Char('/') + sharpName(n);
        }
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

void tst_skin::everyWordIsTranslated_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : languages())
        QTest::newRow(qPrintable(code)) << code;
}

void tst_skin::everyWordIsTranslated()
{
    // The words drawn into the pictures and the translation's skin words are
    // the same list (scripts/update-translations makes it), each translated:
    // a new word cannot stay English in another language's pictures.
    QFETCH(QString, code);
    QString error;
    const QMap<QString, SkinWord> translated = skinWordsIn(code, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QSet<QString> drawn;
    const QMap<QString, QStringList> worded = wordedPictures(m_skin);
    for (const QStringList &words : worded)
        for (const QString &w : words)
            drawn.insert(w);
    const QSet<QString> listed(translated.keyBegin(), translated.keyEnd());
    QStringList missing = QSet<QString>(drawn).subtract(listed).values();
    QStringList stale = QSet<QString>(listed).subtract(drawn).values();
    missing.sort();
    stale.sort();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not in the translation (run scripts/update-translations): ")
                        + missing.join(QStringLiteral(", "))));
    QVERIFY2(stale.isEmpty(),
             qPrintable(QStringLiteral("in the translation but drawn nowhere: ")
                        + stale.join(QStringLiteral(", "))));
    for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
        QVERIFY2(!it->translation.isEmpty() && !it->unfinished,
                 qPrintable(QStringLiteral("\"%1\" is not translated").arg(it.key())));
        QVERIFY2(it->translation != it.key(),
                 qPrintable(QStringLiteral("\"%1\" stays as it is").arg(it.key())));
    }
}

void tst_skin::languageDrawing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    const QMap<QString, QStringList> worded = wordedPictures(m_skin);
    for (const TableRow &r : std::as_const(m_table)) {
        if (!worded.contains(r.name))
            continue;
        for (const QString &code : languages()) {
            for (const QString &n : {r.name, r.twin}) {
                if (n.isEmpty())
                    continue;
                for (const QString &file : {n, sharpName(n)})
                    QTest::newRow(qPrintable(code + QLatin1Char('/') + file)) << file << code;
            }
        }
    }
}

void tst_skin::languageDrawing()
{
    // The language's drawing has the English picture's size and format and
    // shows other words on the same button.
    QFETCH(QString, name);
    QFETCH(QString, code);
    const QString path = kPrefix + code + QLatin1Char('/') + name;
    const QImage english(kPrefix + name);
    const QImage local(path);
    QVERIFY2(!local.isNull(), qPrintable(code + QLatin1Char('/') + name + QStringLiteral(" is missing")));
    QCOMPARE(local.size(), english.size());
    QCOMPARE(QImageReader(kPrefix + code + QLatin1Char('/') + name).format(),
             QImageReader(kPrefix + name).format());
    const double share = differingShare(local, english);
    QVERIFY2(share > 0.005, qPrintable(QStringLiteral("only %1% of the pixels differ").arg(share * 100)));
    QVERIFY2(share < 0.6, qPrintable(QStringLiteral("%1% of the pixels differ").arg(share * 100)));

    // It shows the translation's words; names and signs stay as they are.
    QString error;
    const QMap<QString, SkinWord> translated = skinWordsIn(code, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject untranslated = m_skin.value(QStringLiteral("untranslated")).toObject();
    QString own = QString(name).remove(QStringLiteral("_hover")).remove(QStringLiteral("@2x"));
    QStringList expected;
    for (const QString &text : picturesTexts(m_skin).value(own))
        expected << (untranslated.contains(text) ? text : translated.value(text).translation);
    QCOMPARE(drawnWords(path), expected);
}

QTEST_MAIN(tst_skin)
#include "tst_skin.moc"
