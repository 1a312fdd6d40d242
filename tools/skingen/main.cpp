// skingen: draws the program's skin pictures from resources/skin/skin.json.
//
//   skingen <skin.json> <output folder> [--translation <code>=<file.qm>]...
//           [--sheet <file.png>] [--zoom <n>]
//
// Writes every picture (hover twins included) into the output folder, in the
// format its file suffix names, at its size and at twice its size ("@2x");
// each --translation adds the pictures with words in that language, in the
// folder <code>/ of the output folder. --sheet also writes a contact sheet
// that shows each picture on the background it is used on, at 1x, at 2x and
// the 1x enlarged, to look the skin over in one image. Exits non-zero when
// anything cannot be drawn (a missing font, a word that does not fit, a word
// without translation).

#include "vlSkinPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <algorithm>

namespace {

// The surfaces the pictures sit on in the program.
void paintBackground(QPainter &p, const QRect &r, const QString &name)
{
    if (name == QLatin1String("panel")) {
        // Second row of the tool panel: its gradient around y 40..70 of 79.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(92, 192, 236));
        g.setColorAt(1, QColor(52, 176, 228));
        p.fillRect(r, g);
    } else if (name == QLatin1String("panelTop")) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(156, 218, 246));
        g.setColorAt(1, QColor(126, 206, 241));
        p.fillRect(r, g);
    } else if (name == QLatin1String("title")) {
        p.fillRect(r, QColor(25, 164, 223));
    } else if (name == QLatin1String("status")) {
        p.fillRect(r, QColor(85, 190, 235));
    } else if (name == QLatin1String("palette")) {
        p.fillRect(r, QColor(147, 203, 233));
    } else if (name == QLatin1String("white")) {
        p.fillRect(r, Qt::white);
    } else if (name == QLatin1String("photo")) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(70, 110, 60));
        g.setColorAt(0.5, QColor(190, 170, 120));
        g.setColorAt(1, QColor(60, 90, 140));
        p.fillRect(r, g);
    } else {
        p.fillRect(r, QColor(235, 240, 247)); // dialog background
    }
}

// Each picture at 1x, its 2x drawing at its own pixels, and the 1x enlarged.
bool writeSheet(const QList<vlSkinPainter::Output> &outs, const QList<QImage> &images,
                const QList<QImage> &sharp, const QString &file, int zoom)
{
    const int margin = 8, label = 14, colWidth = 250 * 2;
    // Lay the cells out in rows of fixed width.
    struct Cell
    {
        QRect r;
        int i;
    };
    QList<Cell> cells;
    int x = margin, y = margin, rowH = 0;
    for (int i = 0; i < images.size(); ++i) {
        const QSize s = images[i].size();
        const int w = std::max(s.width() * (3 + zoom) + 4 * margin, 150);
        const int h = std::max(s.height() * 2, s.height() * zoom) + 2 * margin + label;
        if (x + w > colWidth * 3 && x > margin) {
            x = margin;
            y += rowH + margin;
            rowH = 0;
        }
        cells << Cell {QRect(x, y, w, h), int(i)};
        x += w + margin;
        rowH = std::max(rowH, h);
    }
    QImage sheet(colWidth * 3 + margin, y + rowH + margin, QImage::Format_RGB32);
    sheet.fill(QColor(60, 60, 64));
    QPainter p(&sheet);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    p.setFont(f);
    for (const Cell &c : cells) {
        const QImage &img = images[c.i];
        paintBackground(p, c.r, outs[c.i].sheetBackground);
        const QPoint at1(c.r.left() + margin, c.r.top() + margin);
        p.drawImage(at1, img);
        QImage twice = sharp[c.i];
        twice.setDevicePixelRatio(1);
        const QPoint at2(at1.x() + img.width() + margin, at1.y());
        p.drawImage(at2, twice);
        if (zoom > 1) {
            const QImage big = img.scaled(img.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            p.drawImage(QPoint(at2.x() + twice.width() + margin, at1.y()), big);
        }
        p.setPen(outs[c.i].sheetBackground == QLatin1String("title") ? Qt::white : Qt::black);
        p.drawText(QPoint(c.r.left() + 3, c.r.bottom() - 3),
                   QStringLiteral("%1  %2x%3").arg(outs[c.i].path(1)).arg(img.width()).arg(img.height()));
    }
    p.end();
    return sheet.save(file);
}

// The build log shows only what concerns the skin; the offscreen platform's
// note about a missing runtime folder does not.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg || msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    QTextStream(stderr) << msg << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString sheetFile;
    int zoom = 3;
    QList<QPair<QString, QString>> translations;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--translation") && i + 1 < args.size()) {
            const QString pair = args[i + 1];
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                err << "skingen: --translation wants <code>=<file.qm>, not " << pair << "\n";
                return 2;
            }
            translations.append({pair.left(eq), pair.mid(eq + 1)});
            args.remove(i, 2);
            --i;
        } else if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) {
            sheetFile = args[i + 1];
            args.remove(i, 2);
            --i;
        } else if (args[i] == QLatin1String("--zoom") && i + 1 < args.size()) {
            zoom = std::clamp(args[i + 1].toInt(), 1, 8);
            args.remove(i, 2);
            --i;
        }
    }
    if (args.size() != 2) {
        err << "usage: skingen <skin.json> <output folder> [--translation <code>=<file.qm>]... "
               "[--sheet <file.png>] [--zoom <n>]\n";
        return 2;
    }

    vlSkinPainter painter(args[0]);
    for (const auto &[code, qmFile] : std::as_const(translations))
        painter.addLanguage(code, qmFile);
    if (!painter.load()) {
        err << "skingen: " << painter.errorString() << "\n";
        return 1;
    }
    QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        err << "skingen: cannot create " << args[1] << "\n";
        return 1;
    }

    const QList<vlSkinPainter::Output> outs = painter.outputs();
    QList<QImage> images, sharp;
    for (const vlSkinPainter::Output &o : outs) {
        for (const int scale : {1, 2}) {
            QImage img = painter.render(o, scale);
            if (img.isNull()) {
                err << "skingen: " << o.path(scale) << ": " << painter.errorString() << "\n";
                return 1;
            }
            const QString file = out.filePath(o.path(scale));
            if (!QFileInfo(file).absoluteDir().mkpath(QStringLiteral("."))) {
                err << "skingen: cannot create the folder of " << file << "\n";
                return 1;
            }
            const QString suffix = QFileInfo(o.fileName).suffix().toLower();
            QImageWriter w(file, suffix.toLatin1());
            if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
                // JPEG has no transparency: the picture must be opaque by design.
                img = img.convertToFormat(QImage::Format_RGB32);
                w.setQuality(95);
            } else {
                img = img.convertToFormat(QImage::Format_ARGB32);
            }
            if (!w.write(img)) {
                err << "skingen: cannot write " << w.fileName() << ": " << w.errorString() << "\n";
                return 1;
            }
            (scale == 1 ? images : sharp) << img;
        }
    }
    if (!sheetFile.isEmpty() && !writeSheet(outs, images, sharp, sheetFile, zoom)) {
        err << "skingen: cannot write " << sheetFile << "\n";
        return 1;
    }
    return 0;
}
