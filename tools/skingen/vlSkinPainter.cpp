/*
 * Turns a JSON skin description into pictures. load() resolves the styles and builds the output
 * list: each picture, its hover twin when asked for, and a copy per added language of each picture
 * carrying words. render() paints one output at one scale in three passes: "under" layers, the
 * styled button, then "layers". Text goes through localize() and drawText(), which refuse a
 * missing font or glyph, a missing translation or a word that will not fit. Each failure stores
 * its message through fail() and yields false or a null image. render() sets m_scale, m_words and
 * m_drawnWords, which the drawing helpers read.
 */
#include "vlSkinPainter.h"

#include "vlSkinWords.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Objects merge key by key (recursively); everything else is replaced.
QJsonObject merged(QJsonObject base, const QJsonObject &over)
{
    // Example: base {"a": {"x": 1, "y": 2}, "b": 1} merged with over {"a": {"y": 3}, "b": [0]}
    // gives {"a": {"x": 1, "y": 3}, "b": [0]}. Keys found only in base survive, and arrays are
    // never merged element by element.
    for (auto it = over.begin(); it != over.end(); ++it) {
        if (it.value().isObject() && base.value(it.key()).isObject())
            base.insert(it.key(), merged(base.value(it.key()).toObject(), it.value().toObject()));
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// "#rrggbb", "#rrggbbaa" (CSS order) or "rgba(r, g, b, a)" with a from 0 to 1.
QColor parseColor(const QString &text)
{
    // The optional "a" in the name and the optional fourth number also let "rgb(r, g, b)" through;
    // alpha then stays opaque.
    static const QRegularExpression rgba(
        QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([0-9.]+)\\s*)?\\)$"));
    const QString t = text.trimmed();
    if (const auto m = rgba.match(t); m.hasMatch()) {
        QColor c(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!m.captured(4).isEmpty())
            c.setAlphaF(m.captured(4).toFloat());
        return c;
    }
    // A hex colour is read as one number. For "#ff000080" the 8 digits give 0xff000080, so red is
    // the top byte and alpha the lowest, here 128. Any other length or a non-hex digit gives an
    // invalid colour, which callers test with isValid().
    if (t.startsWith(QLatin1Char('#')) && (t.size() == 7 || t.size() == 9)) {
        bool ok = false;
        const uint v = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return {};
        if (t.size() == 7)
            return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
        return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    }
    return {};
}

QRectF rectOf(const QJsonValue &v, const QSize &fallback)
{
    const QJsonArray a = v.toArray();
    // A "rect" is [x, y, width, height] in picture coordinates; anything else covers the whole
    // picture.
    if (a.size() == 4)
        return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return QRectF(QPointF(0, 0), QSizeF(fallback));
}

} // namespace

vlSkinPainter::vlSkinPainter(const QString &skinFile)
    : m_file(skinFile)
    , m_dir(QFileInfo(skinFile).absoluteDir())
{
}

vlSkinPainter::~vlSkinPainter() = default;

void vlSkinPainter::addLanguage(const QString &code, const QString &qmFile)
{
    m_languageFiles.append({code, qmFile});
}

QString vlSkinPainter::Output::path(int scale) const
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString sized
        = scale == 1 ? fileName : fileName.left(dot) + QStringLiteral("@%1x").arg(scale) + fileName.mid(dot);
    return language.isEmpty() ? sized : language + QLatin1Char('/') + sized;
}

bool vlSkinPainter::fail(const QString &message)
{
    // Keeps only the latest message, for errorString(). Returning false lets callers write "return
    // fail(...)".
    m_error = message;
    return false;
}

bool vlSkinPainter::load()
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(m_file));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (doc.isNull())
        return fail(QStringLiteral("%1: %2 at offset %3").arg(m_file, pe.errorString()).arg(pe.offset));

    const QJsonObject root = doc.object();
    // Strings listed under "untranslated" are drawn the same in every language; see localize().
    m_untranslated = root.value(QStringLiteral("untranslated")).toObject();
    const QJsonObject languages = root.value(QStringLiteral("languages")).toObject();
    for (const auto &[code, qmFile] : std::as_const(m_languageFiles)) {
        // Languages load in the order they were added, each with the skin's own settings for its
        // code under "languages". The first one that cannot load stops everything.
        auto words = std::make_unique<vlSkinWords>(code, qmFile, languages.value(code).toObject());
        if (!words->load())
            return fail(words->errorString());
        m_languages.push_back(std::move(words));
    }
    const QJsonObject rawStyles = root.value(QStringLiteral("styles")).toObject();
    // Resolve "extends" chains once, so a style is complete wherever it is used.
    for (auto it = rawStyles.begin(); it != rawStyles.end(); ++it) {
        QJsonObject style = it.value().toObject();
        QStringList chain {it.key()};
        // Example: "a" extends "b", and "b" extends "c". The first pass merges "a" over "b", and
        // the result now carries b's own "extends", so the next pass merges over "c". The chain
        // list catches a loop such as "b" extending "a", and a base that does not exist fails too.
        while (style.contains(QStringLiteral("extends"))) {
            const QString base = style.take(QStringLiteral("extends")).toString();
            if (chain.contains(base) || !rawStyles.contains(base))
                return fail(QStringLiteral("style %1: bad base style %2").arg(it.key(), base));
            chain << base;
            style = merged(rawStyles.value(base).toObject(), style);
        }
        m_styles.insert(it.key(), style);
    }

    QStringList seen;
    const QJsonArray pictures = root.value(QStringLiteral("pictures")).toArray();
    for (const QJsonValue &pv : pictures) {
        const QJsonObject pic = pv.toObject();
        const QString name = pic.value(QStringLiteral("name")).toString();
        // A picture must name its file and give [width, height]; render() reads the size from here
        // without further checks.
        if (name.isEmpty() || pic.value(QStringLiteral("size")).toArray().size() != 2)
            return fail(QStringLiteral("a picture without name or size"));
        QJsonObject style;
        if (pic.contains(QStringLiteral("style"))) {
            const QString sn = pic.value(QStringLiteral("style")).toString();
            if (!m_styles.contains(sn))
                return fail(QStringLiteral("%1: unknown style %2").arg(name, sn));
            // Without "style" the picture keeps an empty style, and render() skips the button
            // pass.
            style = m_styles.value(sn).toObject();
        }
        const QString sheet = pic.value(QStringLiteral("sheet")).toString();

        Output normal;
        normal.fileName = name;
        normal.picture = pic;
        normal.style = style;
        normal.sheetBackground = sheet;
        m_outputs << normal;
        seen << name;

        const QJsonValue hv = pic.value(QStringLiteral("hover"));
        // "hover": true draws the same picture again, while an object first overrides keys of the
        // picture. In both cases the style's own "hover" sub-object is merged over the style, so
        // the hover look changes only what it names.
        if (hv.toBool() || hv.isObject()) {
            Output twin;
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            // For example, "save.png" becomes "save_hover.png".
            twin.fileName = name.left(dot) + QStringLiteral("_hover") + name.mid(dot);
            twin.picture = hv.isObject() ? merged(pic, hv.toObject()) : pic;
            twin.style = merged(style, style.value(QStringLiteral("hover")).toObject());
            twin.hover = true;
            twin.sheetBackground = sheet;
            m_outputs << twin;
            seen << twin.fileName;
        }
    }
    // Names are compared after the twins are added. So a picture called "x_hover.png" next to
    // "x.png" with a hover twin counts as given twice.
    if (seen.removeDuplicates() > 0)
        return fail(QStringLiteral("a picture name is given twice"));

    // Each language draws again the pictures that carry words.
    const QList<Output> english = m_outputs;
    for (const auto &words : m_languages) {
        for (Output out : english) {
            if (vlSkinWords::wordsOf(out.picture, m_untranslated).isEmpty())
                continue;
            out.language = words->code();
            m_outputs << out;
        }
    }
    return true;
}

QImage vlSkinPainter::render(const Output &out, int scale)
{
    const QJsonArray sz = out.picture.value(QStringLiteral("size")).toArray();
    const QSize size(sz[0].toInt(), sz[1].toInt());
    // Scale and language are set for each call. m_scale feeds renderSvg(). m_words stays null
    // unless a loaded language has the output's code, which is how localize() knows to leave text
    // in English. The list of drawn words starts empty.
    m_scale = scale;
    m_words = nullptr;
    m_drawnWords.clear();
    for (const auto &words : m_languages)
        if (words->code() == out.language)
            m_words = words.get();
    // Drawn in the picture's own coordinates; the device pixel ratio makes
    // the painter lay every shape, glyph and icon on the finer grid.
    QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
    // Example: a 40×24 picture at scale 2 is an 80×48 image, yet every layer still places itself
    // in 40×24 coordinates.
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // Order matters: "under" layers lie beneath the styled button, and "layers" lie above it. Any
    // failure returns a null image, with the reason kept in the error string.
    const QJsonArray before = out.picture.value(QStringLiteral("under")).toArray();
    for (const QJsonValue &l : before)
        if (!drawLayer(p, l.toObject(), size))
            return {};
    if (!out.style.isEmpty() && !drawStyledButton(p, out, size))
        return {};
    const QJsonArray layers = out.picture.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue &l : layers)
        if (!drawLayer(p, l.toObject(), size))
            return {};
    p.end();
    // The words as drawn go with the file ("|" between them, in a PNG text
    // chunk or a JPEG comment), so a check can tell which words it shows.
    if (!m_drawnWords.isEmpty())
        img.setText(QStringLiteral("Words"), m_drawnWords.join(QLatin1Char('|')));
    return img;
}

QImage vlSkinPainter::renderSvg(const QString &file, const QSize &pixelSize, QSize *nativeSize)
{
    // SVG files are named relative to the folder of the skin file. An invalid size asks for the
    // SVG's own size. The image holds m_scale pixels per unit, so a 16×16 icon at scale 2 has
    // 32×32 pixels.
    const QString path = m_dir.filePath(file);
    QSvgRenderer r(path);
    if (!r.isValid()) {
        fail(QStringLiteral("cannot read SVG %1").arg(path));
        return {};
    }
    const QSize native = r.defaultSize();
    if (nativeSize)
        *nativeSize = native;
    const QSize target = pixelSize.isValid() ? pixelSize : native;
    QImage img(target * m_scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(m_scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    r.render(&p, QRectF(0, 0, target.width(), target.height()));
    return img;
}

QImage vlSkinPainter::tinted(const QImage &mask, const QColor &color) const
{
    QImage img = mask;
    QPainter p(&img);
    // SourceIn keeps the mask's alpha and replaces its colour. A pixel at half opacity becomes the
    // colour at half opacity, and fully transparent pixels stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    return img;
}

bool vlSkinPainter::drawShape(QPainter &p, const QJsonObject &shape, const QRectF &area)
{
    // The shape type defaults to "rect"; "none" draws nothing and still succeeds.
    const QString type = shape.value(QStringLiteral("type")).toString(QStringLiteral("rect"));
    if (type == QStringLiteral("none"))
        return true;
    const qreal inset = shape.value(QStringLiteral("inset")).toDouble(0);
    const QColor border = parseColor(shape.value(QStringLiteral("border")).toString());
    // Without a valid border colour, the border width counts as 0 even if one is given. With a
    // border of width 1 on a 20-pixel area, the path runs from 0.5 to 19.5, so the stroke covers
    // pixels 0 to 20 exactly.
    const qreal bw = border.isValid() ? shape.value(QStringLiteral("borderWidth")).toDouble(1) : 0;
    // Half-pixel placement keeps 1-pixel outlines crisp.
    QRectF r = area.adjusted(inset + bw / 2, inset + bw / 2, -inset - bw / 2, -inset - bw / 2);
    if (type == QStringLiteral("circle")) {
        // A circle takes the shorter side of the inset area as its diameter and is centred in it:
        // 30×20 gives a 20×20 circle, 5 pixels in from the left and right.
        const qreal d = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    }
    const qreal radius = shape.value(QStringLiteral("radius")).toDouble(0);
    auto pathFor = [&](const QRectF &rr, qreal rad) {
        QPainterPath path;
        if (type == QStringLiteral("circle"))
            path.addEllipse(rr);
        else
            path.addRoundedRect(rr, rad, rad);
        return path;
    };
    const QPainterPath path = pathFor(r, radius);

    p.save();
    p.setPen(Qt::NoPen);
    if (const QColor glow = parseColor(shape.value(QStringLiteral("glow")).toString()); glow.isValid()) {
        // A soft halo: three rings fading outwards.
        for (int i = 3; i >= 1; --i) {
            QColor c = glow;
            // The three rings lie 3, 2 and 1 pixels outside the shape, with the glow's alpha
            // scaled by 1/4, 2/4 and 3/4. So the ring nearest the shape is the strongest.
            c.setAlphaF(glow.alphaF() * (4 - i) / 4.0);
            p.setPen(QPen(c, 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(pathFor(r.adjusted(-i, -i, i, i), radius + i));
        }
        p.setPen(Qt::NoPen);
    }
    if (const QColor shadow = parseColor(shape.value(QStringLiteral("shadow")).toString());
        shadow.isValid()) {
        p.setBrush(shadow);
        // The shadow is the same path 1.5 pixels lower. It is drawn before the fill, so only its
        // lower edge shows.
        p.drawPath(path.translated(0, 1.5));
    }

    const QJsonValue fill = shape.value(QStringLiteral("fill"));
    if (fill.isArray()) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const QJsonArray stops = fill.toArray();
        for (int i = 0; i < stops.size(); ++i) {
            if (stops[i].isArray()) {
                const QJsonArray s = stops[i].toArray();
                g.setColorAt(s[0].toDouble(), parseColor(s[1].toString()));
            } else {
                // A gradient fill runs from top to bottom. Stops given as [position, colour] are
                // used as they are. Bare colours are spread evenly, so three colours sit at 0, 0.5
                // and 1, and a single colour sits at 0.
                g.setColorAt(stops.size() == 1 ? 0.0 : qreal(i) / (stops.size() - 1),
                             parseColor(stops[i].toString()));
            }
        }
        p.setBrush(g);
        p.drawPath(path);
    } else if (fill.isString()) {
        p.setBrush(parseColor(fill.toString()));
        p.drawPath(path);
    }

    if (const qreal gloss = shape.value(QStringLiteral("gloss")).toDouble(0); gloss > 0) {
        // Light falling on the upper half.
        QLinearGradient g(r.topLeft(), QPointF(r.left(), r.center().y()));
        // gloss is the starting opacity from 0 to 1. For example, 0.5 gives white at alpha 127 at
        // the top, fading out at the middle.
        g.setColorAt(0, QColor(255, 255, 255, int(255 * gloss)));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawPath(path);
    }
    if (const QColor line = parseColor(shape.value(QStringLiteral("innerLine")).toString()); line.isValid()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(line, 1.0));
        // The inner line runs one pixel inside the shape, with its radius reduced to match but
        // never below 0.
        p.drawPath(pathFor(r.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1)));
    }
    if (border.isValid()) {
        p.setBrush(Qt::NoBrush);
        // The border comes last, over the fill, gloss and inner line. save() and restore() keep
        // these pens and brushes from leaking into later layers.
        p.setPen(QPen(border, bw));
        p.drawPath(path);
    }
    p.restore();
    return true;
}

bool vlSkinPainter::drawText(QPainter &p, const QJsonObject &textStyle, const QString &text,
                             const QRectF &box, qreal *usedWidth, bool measureOnly)
{
    const QString family = textStyle.value(QStringLiteral("family")).toString(QStringLiteral("DejaVu Sans"));
    int size = textStyle.value(QStringLiteral("size")).toInt(12);
    // Without "minSize" the word may not shrink at all, because the starting size is also the
    // smallest.
    const int minSize = textStyle.value(QStringLiteral("minSize")).toInt(size);
    QFont font(family);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QJsonValue weight = textStyle.value(QStringLiteral("weight"));
    // Weight is "bold" or a number on QFont's weight scale; anything else means normal.
    font.setWeight(weight.toString() == QStringLiteral("bold") ? QFont::Bold
                       : weight.isDouble()                     ? QFont::Weight(weight.toInt())
                                                               : QFont::Normal);
    font.setItalic(textStyle.value(QStringLiteral("italic")).toBool(false));
    if (const double ls = textStyle.value(QStringLiteral("letterSpacing")).toDouble(0); ls != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, ls);
    // A silent fallback to another face would change every picture unnoticed.
    if (QFontInfo(font).family() != family)
        return fail(
            QStringLiteral("font %1 is not installed (got %2)").arg(family, QFontInfo(font).family()));
    // Nor may a character be borrowed from another face.
    for (const char32_t c : text.toUcs4())
        if (!QFontMetrics(font).inFontUcs4(c))
            return fail(QStringLiteral("font %1 has no glyph for \"%2\" in \"%3\"")
                            .arg(family, QString::fromUcs4(&c, 1), text));

    // Shrink the word until it fits the box, but never below the smallest
    // size the description allows.
    int width = 0;
    // Example: size 14, minSize 11 and a 60-pixel box. The word is 70 wide at 14 and 65 at 13, but
    // 59 at 12, so 12 is used. Had it still not fitted at 11, the message would give its width at
    // 11.
    for (;; --size) {
        font.setPixelSize(size);
        width = QFontMetrics(font).horizontalAdvance(text);
        if (width <= box.width())
            break;
        if (size <= minSize)
            return fail(QStringLiteral("\"%1\" is %2 pixels wide at %3 px; the box holds %4")
                            .arg(text)
                            .arg(width)
                            .arg(size)
                            .arg(box.width()));
    }
    if (usedWidth)
        *usedWidth = width;
    // Measuring stops before anything is drawn or recorded. drawStyledButton() uses this to learn
    // the word's width before it places the icon.
    if (measureOnly)
        return true;

    // Baseline example: a box at top 0 that is 24 high, with a capital height of 9, gives 16.5
    // plus any baselineShift, rounded to 17.
    const QFontMetrics fm(font);
    const QString align = textStyle.value(QStringLiteral("align")).toString(QStringLiteral("center"));
    qreal x = box.left();
    if (align == QStringLiteral("center"))
        x = box.left() + (box.width() - width) / 2.0;
    else if (align == QStringLiteral("right"))
        x = box.right() - width;
    // Whole-pixel baselines and starts keep hinted glyphs sharp; centre on the
    // capital height so words sit visually in the middle.
    const qreal baseline = std::round(box.top() + (box.height() + fm.capHeight()) / 2.0
                                      + textStyle.value(QStringLiteral("baselineShift")).toDouble(0));
    x = std::round(x);

    p.save();
    p.setFont(font);
    if (const QColor shadow = parseColor(textStyle.value(QStringLiteral("shadow")).toString());
        shadow.isValid()) {
        const QJsonArray off = textStyle.value(QStringLiteral("shadowOffset")).toArray();
        // The shadow goes under the text, one pixel down unless "shadowOffset" gives [dx, dy].
        const QPointF d = off.size() == 2 ? QPointF(off[0].toDouble(), off[1].toDouble()) : QPointF(0, 1);
        p.setPen(shadow);
        p.drawText(QPointF(x, baseline) + d, text);
    }
    const QColor color
        = parseColor(textStyle.value(QStringLiteral("color")).toString(QStringLiteral("#000000")));
    // The colour defaults to black; a colour string that does not parse fails instead of drawing.
    if (!color.isValid())
        return fail(QStringLiteral("bad text colour for \"%1\"").arg(text));
    p.setPen(color);
    p.drawText(QPointF(x, baseline), text);
    // Only words that are actually drawn are recorded, after any translation, so the image's
    // "Words" text holds what it shows.
    m_drawnWords << text;
    p.restore();
    return true;
}

bool vlSkinPainter::localize(QJsonObject &textStyle, QString &text)
{
    // English outputs, and strings listed as untranslated, pass through untouched, font family and
    // sizes included.
    if (!m_words || m_untranslated.contains(text))
        return true; // English, or a name or sign that reads the same everywhere
    const QString word = m_words->translate(text);
    if (word.isEmpty())
        return fail(QStringLiteral("\"%1\" has no %2 translation; run scripts/update-translations and "
                                   "translate it in resources/translations (context %3)")
                        .arg(text, m_words->code(), QLatin1String(vlSkinWords::Context)));
    const QString english = textStyle.value(QStringLiteral("family")).toString(QStringLiteral("DejaVu Sans"));
    // Each language names its own font for each English family. A family it does not map is an
    // error, not a fallback.
    const QString family = m_words->family(english);
    if (family.isEmpty())
        return fail(
            QStringLiteral("skin.json names no %1 font in place of %2").arg(m_words->code(), english));
    text = word;
    textStyle.insert(QStringLiteral("family"), family);
    // Below its smallest size a script stops reading (a Chinese character
    // needs more pixels than a Latin letter): both sizes are raised to it.
    const int smallest = m_words->smallestPixelSize();
    // Example: with a smallest size of 12, size 11 and minSize 9 become 12 and 12, while size 14
    // and minSize 9 become 14 and 12.
    const int size = textStyle.value(QStringLiteral("size")).toInt(12);
    const int minSize = textStyle.value(QStringLiteral("minSize")).toInt(size);
    textStyle.insert(QStringLiteral("size"), std::max(size, smallest));
    textStyle.insert(QStringLiteral("minSize"), std::max(minSize, smallest));
    // A language weight, when set, replaces the style's weight. textStyle and text are the
    // caller's copies, so the output's own style stays English.
    if (!m_words->weight().isEmpty())
        textStyle.insert(QStringLiteral("weight"), m_words->weight());
    return true;
}

bool vlSkinPainter::drawStyledButton(QPainter &p, const Output &out, const QSize &size)
{
    const QJsonObject &style = out.style;
    const QJsonObject &pic = out.picture;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (!drawShape(p, style.value(QStringLiteral("shape")).toObject(), area))
        return false;

    QString text = pic.value(QStringLiteral("text")).toString();
    const QString iconFile = pic.value(QStringLiteral("icon")).toString();
    // The picture's "textStyle" and "iconStyle" override the style's "text" and "icon" key by key.
    QJsonObject textSpec = merged(style.value(QStringLiteral("text")).toObject(),
                                  pic.value(QStringLiteral("textStyle")).toObject());
    // Translation comes before any measuring, so the layout below uses the translated word in its
    // language's font.
    if (!text.isEmpty() && !localize(textSpec, text))
        return false;
    const QJsonObject iconSpec = merged(style.value(QStringLiteral("icon")).toObject(),
                                        pic.value(QStringLiteral("iconStyle")).toObject());
    // Padding narrows the room for the text only on the left and right; the full height stays
    // available.
    const qreal padding = style.value(QStringLiteral("padding")).toDouble(4);
    const qreal gap = style.value(QStringLiteral("gap")).toDouble(4);
    const bool stacked = style.value(QStringLiteral("layout")).toString() == QStringLiteral("stack");
    const QJsonArray offArr = style.value(QStringLiteral("contentOffset")).toArray();
    const QPointF offset
        = offArr.size() == 2 ? QPointF(offArr[0].toDouble(), offArr[1].toDouble()) : QPointF();

    QImage icon;
    if (!iconFile.isEmpty()) {
        const QJsonArray is = pic.value(QStringLiteral("iconSize")).toArray();
        const QSize want = is.size() == 2 ? QSize(is[0].toInt(), is[1].toInt()) : QSize();
        icon = renderSvg(iconFile, want);
        if (icon.isNull())
            return false;
    }
    // Placed in the picture's own pixels, whatever the scale it is drawn at.
    const QSizeF iconSize = icon.isNull() ? QSizeF(0, 0) : icon.deviceIndependentSize();

    const QRectF inner = area.adjusted(padding, 0, -padding, 0);
    if (stacked) {
        // Icon above the word, the pair centred in the picture.
        const qreal textH = textSpec.value(QStringLiteral("size")).toDouble(12);
        // The stacked height counts the text as its font size in pixels. Example: a 48-high
        // picture, a 24-high icon, gap 4 and size 12 give a total of 40, so the icon starts at 4
        // and the text box at 32.
        const qreal total = iconSize.height() + (text.isEmpty() ? 0 : gap + textH);
        const qreal top = std::round((size.height() - total) / 2.0) + offset.y();
        if (!icon.isNull()) {
            const QPointF at(std::round((size.width() - iconSize.width()) / 2.0) + offset.x(), top);
            if (const QColor sh = parseColor(iconSpec.value(QStringLiteral("shadow")).toString());
                sh.isValid())
                p.drawImage(at + QPointF(0, 1), tinted(icon, sh));
            p.drawImage(at, tinted(icon, parseColor(iconSpec.value(QStringLiteral("color")).toString())));
        }
        if (!text.isEmpty()) {
            const QRectF box(inner.left() + offset.x(), top + iconSize.height() + gap, inner.width(), textH);
            if (!drawText(p, textSpec, text, box))
                return false;
        }
        return true;
    }

    // Row: icon, gap, word; the pair centred.
    qreal textW = 0;
    // The gap counts only when both icon and word are present. The word is measured first, in the
    // width the icon leaves, so it may shrink before the pair is centred.
    const qreal iconPart = icon.isNull() ? 0 : iconSize.width() + (text.isEmpty() ? 0 : gap);
    if (!text.isEmpty()
        && !drawText(p, textSpec, text, QRectF(0, 0, inner.width() - iconPart, size.height()), &textW, true))
        return false;
    // Example: a 100-wide picture, a 16-wide icon, gap 4 and a 40-wide word give iconPart 20 and
    // left = round((100 - 20 - 40) / 2) = 20. The icon then starts at 20 and the word at 40.
    const qreal left = std::round((size.width() - iconPart - textW) / 2.0) + offset.x();
    if (!icon.isNull()) {
        const QPointF at(left, std::round((size.height() - iconSize.height()) / 2.0) + offset.y());
        if (const QColor sh = parseColor(iconSpec.value(QStringLiteral("shadow")).toString()); sh.isValid())
            p.drawImage(at + QPointF(0, 1), tinted(icon, sh));
        const QColor ic = parseColor(iconSpec.value(QStringLiteral("color")).toString());
        if (!ic.isValid())
            return fail(QStringLiteral("%1: the style gives no icon colour").arg(out.fileName));
        p.drawImage(at, tinted(icon, ic));
    }
    if (!text.isEmpty()) {
        QJsonObject leftText = textSpec;
        leftText.insert(QStringLiteral("align"), QStringLiteral("left"));
        // The word is drawn left-aligned in a box of its measured width plus one pixel, starting
        // right after the icon and the gap.
        const QRectF box(left + iconPart, offset.y(), textW + 1, size.height());
        if (!drawText(p, leftText, text, box))
            return false;
    }
    return true;
}

bool vlSkinPainter::drawLayer(QPainter &p, const QJsonObject &layer, const QSize &size)
{
    const QString type = layer.value(QStringLiteral("type")).toString();
    const QRectF rect = rectOf(layer.value(QStringLiteral("rect")), size);
    // "fill" is always a rectangle, while "shape" takes its kind from its own "shape" key,
    // defaulting to a rectangle. The layer's other keys are read as the shape's keys.
    if (type == QStringLiteral("fill") || type == QStringLiteral("shape")) {
        QJsonObject shape = layer;
        if (type == QStringLiteral("fill"))
            shape.insert(QStringLiteral("type"), QStringLiteral("rect"));
        else
            shape.insert(QStringLiteral("type"),
                         layer.value(QStringLiteral("shape")).toString(QStringLiteral("rect")));
        return drawShape(p, shape, rect);
    }
    if (type == QStringLiteral("svg") || type == QStringLiteral("icon")) {
        const QString file = layer.value(QStringLiteral("file")).toString();
        QSize native;
        // A first render at native size learns the SVG's size. When the target already has that
        // size, the same image is used. Otherwise the SVG is drawn again at the target size
        // instead of scaling pixels. Without a rect, a 24×24 SVG in a 40×40 picture sits at 8, 8.
        QImage probe = renderSvg(file, QSize(), &native);
        if (probe.isNull())
            return false;
        // Without an explicit rectangle the SVG keeps its own size, centred.
        QRectF target = layer.contains(QStringLiteral("rect"))
            ? rect
            : QRectF((size.width() - native.width()) / 2, (size.height() - native.height()) / 2,
                     native.width(), native.height());
        QImage img = target.size().toSize() == native ? probe : renderSvg(file, target.size().toSize());
        if (img.isNull())
            return false;
        if (type == QStringLiteral("icon")) {
            const QColor c = parseColor(layer.value(QStringLiteral("color")).toString());
            if (!c.isValid())
                return fail(QStringLiteral("icon layer %1 without colour").arg(file));
            // An icon layer must give a colour. Its optional shadow is the same shape, tinted and
            // drawn one pixel lower, before the icon itself.
            if (const QColor sh = parseColor(layer.value(QStringLiteral("shadow")).toString()); sh.isValid())
                p.drawImage(target.topLeft() + QPointF(0, 1), tinted(img, sh));
            img = tinted(img, c);
        }
        p.drawImage(target.topLeft(), img);
        return true;
    }
    if (type == QStringLiteral("text")) {
        QJsonObject textLayer = layer;
        QString text = layer.value(QStringLiteral("text")).toString();
        // The layer is copied so localize() can change family and sizes for this drawing only. Its
        // "rect" is the text box, or the whole picture when none is given.
        return localize(textLayer, text) && drawText(p, textLayer, text, rect);
    }
    // An unknown or missing layer type fails instead of being skipped, so render() returns a null
    // image and skingen stops with this message.
    return fail(QStringLiteral("unknown layer type \"%1\"").arg(type));
}
