#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Where a photo was taken, as its IPTC record says it: the JPEG's APP13
// segment ("Photoshop 3.0\0" and its image resources) holds the record in
// resource 0x0404, whose datasets 2:26 and 2:27 (content location), 2:90
// (city), 2:92 (sublocation), 2:95 (province or state), 2:100 and 2:101
// (country) name the place. Captions, keywords, credits and dates stay.
class vlIptcLocation
{
public:
    // `payload` is the APP13 payload, after the segment's length.
    static bool hasLocation(QByteArrayView payload);
    // The payload without the place datasets; the record's digest (resource
    // 0x0425) goes too, since it no longer matches. `changed` tells whether
    // anything was left out. None when the resources do not parse.
    static std::optional<QByteArray> withoutLocation(QByteArrayView payload, bool *changed = nullptr);
};
