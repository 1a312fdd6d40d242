#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// The moment an HTTP date names, in any of the three forms a server may send:
// "Sun, 06 Nov 1994 08:49:37 GMT" (the preferred one), "Sunday, 06-Nov-94
// 08:49:37 GMT" (obsolete, two-digit year) and "Sun Nov  6 08:49:37 1994"
// (C's asctime). Qt's own date parser does not read the last two. Anything
// else, a date that does not exist or a zone other than GMT, is no date.
class vlHttpDate
{
public:
    // `now` settles the century of a two-digit year: a year that would lie
    // more than 50 years ahead of it is taken from the century before.
    static std::optional<QDateTime> parse(QByteArrayView text, const QDateTime &now);
};
