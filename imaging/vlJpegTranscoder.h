#pragma once

#include "imaging/vlJpegEscape.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>

// Re-encodes a JPEG at another quality with libjpeg, a band of scan lines at a
// time from the decoder straight to the encoder, so the decoded picture is
// never held whole: a 12-megapixel photo costs a few hundred kilobytes of
// pixels instead of 48 MB. The pixels keep their stored order (the orientation
// tag, carried by the caller, still applies) and no marker segment of the
// source is written; the caller adds those it keeps.
class vlJpegTranscoder
{
public:
    using Result = vlJpegEscape::Result;

    static Result reencode(QByteArrayView jpeg, int quality, const std::atomic_bool *cancel, QByteArray *out);
};
