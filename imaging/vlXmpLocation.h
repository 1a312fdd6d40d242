#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Where a photo was taken, as its XMP packet says it: the GPS properties of
// the EXIF schema (exif:GPSLatitude and the rest; any property whose name
// starts with "GPS" in whatever schema, as drones and phones add their own),
// the place names of the Photoshop schema (City, State, Country) and of the
// IPTC schemas (Location, CountryCode, LocationCreated, LocationShown).
// Dates, camera, rights and captions stay.
class vlXmpLocation
{
public:
    static bool hasLocation(QByteArrayView packet);
    // The packet with every place property left out (written both as an
    // attribute and as an element), and the rest as it was read. The packet
    // is written anew, so it comes back only when it held a place: `changed`
    // tells. None when the packet is not well-formed XML, so whether it holds
    // a place cannot be told and the caller leaves it out.
    static std::optional<QByteArray> withoutLocation(QByteArrayView packet, bool *changed = nullptr);
};
