/*
 * Decides, from the file's boxes alone, whether a HEIF file may be passed to libheif, and returns
 * the reason when it may not. vlHeifItems supplies the item table and any structural refusal. Each
 * "hvc1" item must declare a size within the decode limits, and every sequence parameter set in
 * its configuration and its data must match that size. Each grid or overlay item must have a
 * canvas within the limits that agrees with any declared "ispe". An empty string means the file is
 * accepted, or that it has no "meta" box at all.
 */
#include "imaging/vlHeifLayout.h"

#include "imaging/vlBoxReader.h"
#include "imaging/vlHeifItems.h"
#include "imaging/vlHevcSize.h"
#include "imaging/vlImageDecoder.h"

namespace {

using F = vlBoxReader;

QString tooLargeText(QSize size)
{
    return QStringLiteral("picture of %1 x %2 pixels refused").arg(size.width()).arg(size.height());
}

// The canvas a grid or overlay item's data declares; invalid when unreadable.
QSize canvasOf(quint32 type, QByteArrayView data)
{
    F r(data);
    const int version = int(r.read(1));
    const int flags = int(r.read(1));
    // Bit 0 of the flags makes the canvas width and height 32-bit fields instead of 16-bit ones.
    const int field = (flags & 1) ? 4 : 2;
    if (version != 0)
        return {};
    if (type == F::fourcc("grid"))
        r.skip(2); // rows and columns
    else
        r.skip(4 * 2); // the background colour
    const quint64 w = r.read(field);
    const quint64 h = r.read(field);
    // Values above INT_MAX are refused so that the conversion to int for QSize cannot turn them
    // negative.
    if (r.failed() || w > quint64(INT_MAX) || h > quint64(INT_MAX))
        return {};
    return QSize(int(w), int(h));
}

// The declared size of an item ("ispe"); invalid when it has none.
QSize declaredSize(const vlHeifItems &items, const vlHeifItems::Item &item)
{
    bool found = false;
    // "ispe" is a full box: four version and flag bytes, then a 32-bit width and a 32-bit height.
    // If the item has no "ispe", the empty view makes the reads fail.
    F r(items.property(item, F::fourcc("ispe"), &found));
    r.skip(4);
    const quint64 w = r.read(4), h = r.read(4);
    if (!found || r.failed() || w > quint64(INT_MAX) || h > quint64(INT_MAX))
        return {};
    return QSize(int(w), int(h));
}

// An HEVC item: every sequence parameter set it carries, in its decoder
// configuration and in its data, must give its declared size.
QString hevcRefusal(QByteArrayView file, const vlHeifItems &items, quint32 id, const vlHeifItems::Item &item)
{
    const QSize declared = declaredSize(items, item);
    if (!declared.isValid())
        return QStringLiteral("picture item %1 without a declared size").arg(id);
    if (!vlFitsDecodeLimits(declared))
        return tooLargeText(declared);
    bool found = false;
    const QByteArrayView hvcC = items.property(item, F::fourcc("hvcC"), &found);
    bool ok = false;
    // This length-field size is taken from the decoder configuration and then used to split the
    // item data into parameter sets. The value 4 applies until the configuration reports its own.
    int lengthSize = 4;
    QList<QSize> sizes = found ? vlHevcSize::fromConfiguration(hvcC, &lengthSize, &ok) : QList<QSize>();
    if (!ok)
        return QStringLiteral("picture item %1 without a readable decoder configuration").arg(id);
    const QByteArray data = items.data(file, item, &ok);
    if (!ok)
        return QStringLiteral("the data of picture item %1 is missing").arg(id);
    sizes += vlHevcSize::fromItemData(data, lengthSize, &ok);
    if (!ok)
        return QStringLiteral("the data of picture item %1 does not parse").arg(id);
    if (sizes.isEmpty())
        return QStringLiteral("picture item %1 without a sequence parameter set").arg(id);
    // Some writers declare the size a quarter turn ("irot") gives rather than
    // the coded one; either is the same picture.
    bool turned = false;
    F irot(items.property(item, F::fourcc("irot"), &turned));
    // Bit 0 set means one or three quarter turns, which swap the two sides. For example, 4032 x
    // 3024 declared with "irot" 1 accepts a parameter set of 3024 x 4032.
    turned = turned && (irot.read(1) & 1);
    for (const QSize &size : std::as_const(sizes)) {
        if (!size.isValid())
            return QStringLiteral("picture item %1 with an unreadable sequence parameter set").arg(id);
        if (!vlFitsDecodeLimits(size))
            return tooLargeText(size);
        if (size != declared && !(turned && size.transposed() == declared))
            return QStringLiteral("picture item %1 declared %2 x %3 holds a picture of %4 x %5")
                .arg(id)
                .arg(declared.width())
                .arg(declared.height())
                .arg(size.width())
                .arg(size.height());
    }
    return {};
}

} // namespace

QString vlHeifLayout::refusal(QByteArrayView file)
{
    const vlHeifItems items = vlHeifItems::read(file);
    if (!items.refusal.isEmpty() || !items.hasMeta)
        return items.refusal;
    // Every item is checked, not just the primary one, because libheif may read any of them, such
    // as thumbnails or grid tiles.
    for (auto it = items.items.cbegin(); it != items.items.cend(); ++it) {
        const vlHeifItems::Item &item = it.value();
        if (item.type == F::fourcc("hvc1")) {
            const QString why = hevcRefusal(file, items, it.key(), item);
            if (!why.isEmpty())
                return why;
        } else if (item.type == F::fourcc("grid") || item.type == F::fourcc("iovl")) {
            bool ok = false;
            const QSize canvas = canvasOf(item.type, items.data(file, item, &ok));
            if (!ok || !canvas.isValid())
                return QStringLiteral("the data of a tiled or composed picture is missing");
            if (!vlFitsDecodeLimits(canvas))
                return tooLargeText(canvas);
            // An overlay or grid without "ispe" is checked against the limits only.
            const QSize declared = declaredSize(items, item);
            if (declared.isValid() && declared != canvas)
                return QStringLiteral("a tiled or composed picture declared %1 x %2 on a canvas of %3 x %4")
                    .arg(declared.width())
                    .arg(declared.height())
                    .arg(canvas.width())
                    .arg(canvas.height());
        }
    }
    return {};
}
