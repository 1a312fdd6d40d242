#pragma once

#include <QByteArrayView>
#include <QString>

// What a HEIF file will make its decoder allocate, read from the file's boxes
// before any of it is decoded. libheif allocates a derived picture's canvas
// ("grid" tiling or "iovl" overlay) from the size its item data declares, and
// an HEVC picture from the sizes in its sequence parameter sets, whatever the
// item's declared size ("ispe") says. So every canvas and every HEVC item's
// stream size is read here, held to the declared size and to the program's
// limits, and the file refused otherwise; so is a file whose boxes a decoder
// might read differently from this reading (vlHeifItems).
class vlHeifLayout
{
public:
    // Why the file is refused, in words for the error log; empty when it may
    // go to the decoder (a file without a "meta" box is left to the decoder,
    // which refuses it).
    static QString refusal(QByteArrayView file);
};
