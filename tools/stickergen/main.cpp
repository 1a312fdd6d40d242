// stickergen: draws the sample sticker elements from SVG at build time.
//
//   stickergen <svg folder> <output folder> <size>
//
// Every <svg folder>/<path>.svg becomes <output folder>/<path>.png, a
// transparent picture fitted into size x size. Exits non-zero when a picture
// cannot be drawn or written.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: stickergen <svg folder> <output folder> <size>\n";
        return 2;
    }
    const QDir in(args[1]);
    const QString out = args[2];
    const int side = args[3].toInt();
    if (side <= 0) {
        err << "stickergen: bad size " << args[3] << "\n";
        return 2;
    }
    int failures = 0;
    QDirIterator it(in.path(), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString svg = it.next();
        QString rel = in.relativeFilePath(svg);
        rel.chop(4);
        const QString png = out + QLatin1Char('/') + rel + QStringLiteral(".png");
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            err << "stickergen: cannot read " << svg << "\n";
            ++failures;
            continue;
        }
        const QSize size = renderer.defaultSize().scaled(side, side, Qt::KeepAspectRatio);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p);
        }
        QDir().mkpath(QFileInfo(png).path());
        if (!image.save(png, "PNG")) {
            err << "stickergen: cannot write " << png << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
