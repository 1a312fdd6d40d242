#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSize>

// The picture size an HEVC stream will decode to, read from its sequence
// parameter sets (the coded size less the conformance window), so that a
// HEIF item can be held to its declared size before the decoder sees it.
class vlHevcSize
{
public:
    // The size one sequence parameter set NAL unit (with its two-byte NAL
    // header) gives; invalid when it does not parse.
    static QSize fromSps(QByteArrayView nal);

    // The sizes of every sequence parameter set in a decoder configuration
    // ("hvcC" box body). `ok` is false when the box does not parse.
    static QList<QSize> fromConfiguration(QByteArrayView hvcC, int *lengthSize, bool *ok);

    // The sizes of every sequence parameter set among the NAL units of an
    // item's data, each preceded by its length in `lengthSize` bytes. `ok` is
    // false when the units do not fill the data exactly.
    static QList<QSize> fromItemData(QByteArrayView data, int lengthSize, bool *ok);
};
