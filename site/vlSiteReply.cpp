/*
 * Turns the site's raw reply bytes into text, and that text into values, lists and records. Bytes
 * are cut at the first zero byte and decoded with the codec named in the server settings, or the
 * locale's codec when that fails. The parsers work only on the decoded text and look for the fixed
 * markers and separators declared in the header. Marked values go through markedText() and list
 * replies through listRecords(); the endpoint readers build on those two and answer with an empty
 * optional or an outcome rather than an error when the text does not fit.
 */
#include "site/vlSiteReply.h"

#include "app/vlServerSettings.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QTextCodec>

QTextCodec *vlSiteReply::siteCodec()
{
    const QString name = vlServerSettings::siteCodec();
    // codecForName() gives null for a name it does not know, so an unknown name falls back to the
    // locale's codec just like an empty one.
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : QTextCodec::codecForLocale();
}

QString vlSiteReply::replyText(QNetworkReply *reply)
{
    // An aborted or timed-out reply is closed and has no body to read.
    if (!reply || !reply->isOpen())
        return QString();
    // readAll() takes what is still buffered, so a second call on the same reply yields an empty
    // text.
    return replyText(reply->readAll());
}

QString vlSiteReply::replyText(const QByteArray &body)
{
    return replyText(body, siteCodec());
}

QString vlSiteReply::replyText(const QByteArray &body, QTextCodec *codec)
{
    // Everything from the first zero byte on is dropped: "ab\0cd" decodes as "ab". A body without
    // a zero byte is used whole.
    const qsizetype zero = body.indexOf('\0');
    const QByteArray text = zero < 0 ? body : body.left(zero);
    if (!codec)
        codec = QTextCodec::codecForLocale();
    return codec->toUnicode(text);
}

qint32 vlSiteReply::toInt32(const QString &text)
{
    bool ok = false;
    // The text is trimmed first, so " 42 " gives 42. A non-number such as "4x", or a value out of
    // range for qint32, leaves ok false, and the result is 0.
    const qint32 v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

qint64 vlSiteReply::toInt64(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

std::optional<QString> vlSiteReply::markedText(const QString &text)
{
    const QString marker = valueMarker();
    // The first and the last occurrence are paired, so any markers in between become part of the
    // value.
    const qsizetype first = text.indexOf(marker);
    const qsizetype last = text.lastIndexOf(marker);
    // At least one character must lie between the markers. A single marker gives first == last and
    // fails the test. With the 5-character marker, marker+"42"+marker gives first 0 and last 7,
    // and mid(5, 2) is "42".
    if (first < 0 || last < 0 || first + marker.size() >= last)
        return std::nullopt;
    return text.mid(first + marker.size(), last - first - marker.size());
}

std::optional<qint32> vlSiteReply::markedValue(const QString &text)
{
    const auto inner = markedText(text);
    if (!inner)
        return std::nullopt;
    return toInt32(*inner);
}

std::optional<qint64> vlSiteReply::markedValue64(const QString &text)
{
    const auto inner = markedText(text);
    if (!inner)
        return std::nullopt;
    return toInt64(*inner);
}

std::optional<qint64> vlSiteReply::registeredPhotoId(const QString &text)
{
    const auto inner = markedText(text);
    if (!inner)
        return std::nullopt;
    bool ok = false;
    // This parses the inner text itself rather than calling toInt64(), so a non-number stays
    // distinguishable from a real 0.
    const qint64 id = inner->trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

std::optional<QList<QStringList>> vlSiteReply::listRecords(const QString &text)
{
    if (!text.contains(beginMarker()))
        return std::nullopt;
    QString body = text;
    // Every begin and end marker is removed, not only the first pair. What stood before the begin
    // marker stays and is split with the rest.
    body.remove(beginMarker());
    body.remove(endMarker());

    QList<QStringList> records;
    const QStringList pieces = body.split(recordSeparator(), Qt::KeepEmptyParts);
    for (const QString &piece : pieces) {
        QStringList fields = piece.split(fieldSeparator(), Qt::KeepEmptyParts);
        // Pieces of fewer than two fields are dropped: the empty piece after a trailing record
        // separator, or a stray text with no field separator.
        if (fields.size() >= 2)
            records.append(std::move(fields));
    }
    return records;
}

std::optional<AlbumList> vlSiteReply::albumList(const QString &text)
{
    const auto records = listRecords(text);
    if (!records)
        return std::nullopt;
    AlbumList albums;
    albums.reserve(records->size());
    for (const QStringList &fields : *records) {
        AlbumInfo album;
        // Indexes 0 and 1 always exist, since listRecords() keeps only records of two fields or
        // more.
        album.id = toInt32(fields.at(0));
        album.name = fields.at(1);
        // A record of exactly three fields carries no usable count.
        if (fields.size() >= 4) {
            album.count = toInt32(fields.at(2));
            album.dateStr = fields.at(3);
        }
        // Records of two or three fields keep the AlbumInfo defaults for count and dateStr.
        albums.append(album);
    }
    return albums;
}

QStringList vlSiteReply::categories(const QString &text)
{
    QStringList names;
    if (!text.contains(beginMarker()))
        return names;
    QString body = text;
    body.remove(QLatin1Char('\r'));
    // Line breaks are stripped before splitting, so they cannot end up inside a category name.
    body.remove(QLatin1Char('\n'));
    const auto records = listRecords(body);
    if (records) {
        for (const QStringList &fields : *records)
            names.append(fields.at(1));
    }
    return names;
}

std::optional<StorageAccount> vlSiteReply::storageAccount(const QString &text)
{
    if (!text.contains(fieldSeparator()))
        return std::nullopt;
    QString body = text;
    body.remove(QLatin1Char('\r'));
    body.remove(QLatin1Char('\n'));
    // Empty parts are skipped, so a doubled separator does not shift the fields. Parts beyond the
    // third are ignored.
    const QStringList parts = body.split(fieldSeparator(), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return std::nullopt;
    return StorageAccount {parts.at(0), parts.at(1), parts.at(2)};
}

bool vlSiteReply::looksLikePath(const QString &path)
{
    // An error page or a word from an overloaded site must not become the
    // place a photo is sent to: a path is "/" and segments of printable
    // characters, no white space or markup, no way up.
    if (!path.startsWith(QLatin1Char('/')) || path.size() > MaxPathLength)
        return false;
    for (const QChar c : path) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('\\'))
            return false;
    }
    // The leading "/" is dropped before splitting. "/" alone leaves one empty segment and fails,
    // as do "/a/" and "//a". "/a/b" gives the segments "a" and "b" and passes.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    return std::none_of(segments.begin(), segments.end(), [](const QString &s) {
        return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..");
    });
}

std::optional<QString> vlSiteReply::photoPath(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString path = text;
    path.remove(QLatin1Char('\r'));
    path.remove(QLatin1Char('\n'));
    // Every value marker is removed wherever it stands, so a path sent between two markers or
    // after one is read the same way.
    path.remove(valueMarker());
    if (!looksLikePath(path))
        return std::nullopt;
    return path;
}

std::optional<QString> vlSiteReply::photoPath(QNetworkReply *reply)
{
    // The error is checked before the body is read, so the text of an error page is never parsed
    // as a path.
    if (!reply || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return photoPath(replyText(reply));
}

vlSiteReply::CreatedAlbum vlSiteReply::createdAlbum(const QString &text)
{
    CreatedAlbum result;
    if (!text.contains(fieldSeparator()))
        return result; // NetworkError
    // A text holding the separator always splits into at least two parts.
    const QStringList parts = text.split(fieldSeparator(), Qt::KeepEmptyParts);
    result.id = toInt32(parts.at(0));
    // A "0" and a first part that is not a number both read as 0 through toInt32(), so both count
    // as a refusal.
    if (result.id == 0) {
        result.outcome = CreatedAlbum::Refused;
        return result;
    }
    result.outcome = CreatedAlbum::Created;
    // For "17", separator, "x", the outcome is Created with id 17 and dateStr "x". Parts after the
    // second are ignored.
    result.dateStr = parts.at(1);
    return result;
}
