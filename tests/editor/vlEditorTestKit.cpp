/*
 * Helpers for the editor tests. flatJpeg builds a single-colour JPEG in memory with an EXIF block,
 * and can pad it to an exact byte count. writePhoto and addPhoto put that photo on disk and into a
 * vlFileList, and openAndWait shows a vlCavas until the photo is installed or judged unusable.
 * fullQuality, colorBands and colorCount inspect the JPEG bytes and images the editor produces.
 */
#include "vlEditorTestKit.h"

#include "editor/vlCavas.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "vlTestJpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace vlEditorTestKit {

QByteArray flatJpeg(int width, int height, const QColor &color, qint64 size)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const vlTestJpeg::Exif exif {QStringLiteral("Velmora"), QStringLiteral("Velmora Cam"),
                                 QStringLiteral("2012:07:10 10:20:30")};
    QByteArray bytes = vlTestJpeg::withSegment(vlTestJpeg::encode(image, 90), vlTestJpeg::exifSegment(exif));
    // Each padding segment costs 4 bytes of marker and length plus its payload, so padding only
    // happens when at least 4 bytes are missing.
    qint64 missing = size - bytes.size();
    QByteArray padding;
    while (missing >= 4) {
        qint64 total = qMin<qint64>(missing, 4 + 65533);
        // Never leave 1 to 3 bytes over, since they could not form a segment. For example, missing
        // 65539 gives 65533 and then 6 (payload 2) instead of 65537 and then 2.
        if (missing - total > 0 && missing - total < 4)
            total -= 4;
        const int payload = int(total - 4);
        padding += QByteArray("\xFF\xEF", 2);
        // The big-endian length field counts its own 2 bytes plus the payload, so a full segment
        // stores 65535.
        padding += char((payload + 2) >> 8);
        padding += char((payload + 2) & 0xFF);
        padding += QByteArray(payload, 'v');
        missing -= total;
    }
    return padding.isEmpty() ? bytes : vlTestJpeg::withSegment(bytes, padding);
}

QString writePhoto(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir::current().absoluteFilePath(name);
    // An empty string means the write failed.
    return vlTestJpeg::write(path, bytes) ? path : QString();
}

vlFileNode *addPhoto(vlFileList *list, const QString &path)
{
    const int before = list->count();
    list->addFiles({QFileInfo(path)}, false);
    // A null result means the list did not grow, meaning it rejected the file; otherwise the new
    // photo is the last node.
    return list->count() > before ? list->node(list->count() - 1) : nullptr;
}

bool openAndWait(vlCavas *editor)
{
    editor->resize(1000, 600);
    editor->show();
    // True as soon as either state is reached, false after 10 seconds without one.
    return QTest::qWaitFor([editor] { return editor->hasPhoto() || editor->photoUnusable(); }, 10000);
}

bool fullQuality(const QByteArray &jpeg)
{
    const qsizetype at = jpeg.indexOf("\xFF\xDB");
    // The table needs the 2-byte marker, the 2-byte length, the precision/id byte and 64 values.
    if (at < 0 || at + 5 + 64 > jpeg.size())
        return false;
    // The high nibble is the precision; 0 means 8-bit entries.
    if ((quint8(jpeg.at(at + 4)) >> 4) != 0)
        return false; // 16-bit tables are never written at these qualities
    for (int i = 0; i < 64; ++i) {
        if (quint8(jpeg.at(at + 5 + i)) != 1)
            return false;
    }
    return true;
}

namespace {
bool close(QRgb p, const QColor &c, int tolerance)
{
    // Each colour channel must be within the tolerance on its own; alpha is not compared.
    return qAbs(qRed(p) - c.red()) <= tolerance && qAbs(qGreen(p) - c.green()) <= tolerance
        && qAbs(qBlue(p) - c.blue()) <= tolerance;
}
} // namespace

int colorBands(const QImage &image, const QColor &color, int tolerance)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool hit = false;
        for (int x = 0; x < image.width() && !hit; ++x)
            hit = close(image.pixel(x, y), color, tolerance);
        // A band starts at a hit row that follows a non-hit row, so hit rows 1,2 and 4 make two
        // bands.
        if (hit && !inBand)
            ++bands;
        inBand = hit;
    }
    return bands;
}

int colorCount(const QImage &image, const QColor &color, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += close(image.pixel(x, y), color, tolerance) ? 1 : 0;
    }
    return n;
}

} // namespace vlEditorTestKit
