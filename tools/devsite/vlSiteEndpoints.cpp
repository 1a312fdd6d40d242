/*
 * Answers the desktop client's eight endpoints. handle matches the endpoint name, runs the
 * matching private method on the decoded query, and passes its text to reply, which encodes it in
 * the configured code page. The methods read and write the shared database and ask the storage
 * service whether a file arrived. An upload needs an order of calls: getPhotoPath.jsp issues a
 * path tied to an album, the file must be stored under it, and then newPhoto.jsp registers it,
 * answering a negative code for the first check that fails.
 */
#include "tools/devsite/vlSiteEndpoints.h"

#include "tools/devsite/vlDevDatabase.h"
#include "tools/devsite/vlQueryString.h"
#include "tools/devsite/vlStorageService.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTextCodec>

namespace {

const QString valueMarker = QStringLiteral("</\\/>");
const QString fieldSep = QStringLiteral("/\\/");
const QString recordSep = QStringLiteral("<br/>");
const QString listBegin = QStringLiteral("[/begin/]");
const QString listEnd = QStringLiteral("[/end/]");
const QString lineBreak = QStringLiteral("\r\n");

// A decimal id as the client sends it: digits with an optional minus sign.
std::optional<qint64> readId(const QString &text)
{
    // Besides a valid number, text with surrounding whitespace or a leading plus is refused: "-3"
    // gives -3, while " 3", "3 " and "+3" give nothing; empty text also gives nothing.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return v;
}

// Texts that would break the reply forms when an album name is listed.
bool breaksReplies(const QString &text)
{
    // A name containing any marker or separator, or a CR or LF, would split into extra fields or
    // records when albumlist.jsp lists it.
    for (const QString &bad : {valueMarker, fieldSep, recordSep, listBegin, listEnd})
        if (text.contains(bad))
            return true;
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

vlSiteEndpoints::vlSiteEndpoints(vlDevDatabase &db, vlStorageService &storage, QTextCodec *codec,
                                 const QString &bucket, const QString &operatorName,
                                 const QString &operatorPassword)
    : m_db(db)
    , m_storage(storage)
    , m_codec(codec)
    , m_bucket(bucket)
    , m_operator(operatorName)
    , m_operatorPassword(operatorPassword)
{
}

QStringList vlSiteEndpoints::endpointNames()
{
    return {QStringLiteral("login.jsp"),      QStringLiteral("albumlist.jsp"),
            QStringLiteral("userAndPwd.jsp"), QStringLiteral("getPhotoPath.jsp"),
            QStringLiteral("newPhoto.jsp"),   QStringLiteral("updateAlbumNum.jsp"),
            QStringLiteral("albumTag.jsp"),   QStringLiteral("creatAlbum.jsp")};
}

QString vlSiteEndpoints::marked(const QString &value)
{
    return valueMarker + value + valueMarker;
}

vlHttpResponse vlSiteEndpoints::reply(const QString &text) const
{
    // The Content-Type charset follows the codec: GBK only when its upper-cased name is GBK, UTF-8
    // for any other codec.
    const QByteArray charset = m_codec->name().toUpper() == "GBK" ? "GBK" : "UTF-8";
    return vlHttpResponse::text(200, m_codec->fromUnicode(text), "text/html; charset=" + charset);
}

vlHttpResponse vlSiteEndpoints::valueReply(const QString &endpoint, qint64 v) const
{
    // creatAlbum.jsp answers without markers as id, separator, date; a value of 0 gives just "0"
    // and the separator, the same text createAlbum sends for a refusal. Other endpoints answer the
    // marked value and CRLF.
    if (endpoint == QLatin1String("creatAlbum.jsp"))
        return reply(QString::number(v) + fieldSep
                     + (v != 0 ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : QString()));
    return reply(marked(QString::number(v)) + lineBreak);
}

vlHttpResponse vlSiteEndpoints::handle(const QString &endpoint, const vlQueryString &q)
{
    if (endpoint == QLatin1String("login.jsp"))
        return reply(login(q));
    if (endpoint == QLatin1String("albumlist.jsp"))
        return reply(albumList(q));
    if (endpoint == QLatin1String("userAndPwd.jsp"))
        return reply(storageAccount());
    if (endpoint == QLatin1String("getPhotoPath.jsp"))
        return reply(photoPath(q));
    // The outcome name rides on the response so the router can copy it into the request log.
    if (endpoint == QLatin1String("newPhoto.jsp")) {
        QString outcome;
        vlHttpResponse r = reply(newPhoto(q, &outcome));
        r.registration = outcome;
        return r;
    }
    if (endpoint == QLatin1String("updateAlbumNum.jsp"))
        return reply(updateAlbumNum(q));
    if (endpoint == QLatin1String("albumTag.jsp"))
        return reply(albumTags());
    if (endpoint == QLatin1String("creatAlbum.jsp"))
        return reply(createAlbum(q));
    return vlHttpResponse::error(404, "no such page");
}

QString vlSiteEndpoints::login(const vlQueryString &q) const
{
    const qint64 id
        = m_db.checkLogin(q.value(QStringLiteral("username")), q.value(QStringLiteral("password")));
    return marked(QString::number(id)) + lineBreak;
}

QString vlSiteEndpoints::albumList(const vlQueryString &q) const
{
    QString text = listBegin;
    const auto member = readId(q.value(QStringLiteral("userid")));
    // A missing or malformed userid gives an empty list, just the begin and end markers. Each
    // album is one record: id, name, count and date joined by the field separator and closed by
    // the record separator.
    if (member) {
        const QList<vlDevDatabase::Album> albums = m_db.albumsOf(*member);
        for (const vlDevDatabase::Album &a : albums)
            text += QString::number(a.id) + fieldSep + a.name + fieldSep + QString::number(a.count) + fieldSep
                + a.dateStr + recordSep;
    }
    return text + listEnd + lineBreak;
}

QString vlSiteEndpoints::storageAccount() const
{
    return m_bucket + fieldSep + m_operator + fieldSep + m_operatorPassword + lineBreak;
}

QString vlSiteEndpoints::photoPath(const vlQueryString &q)
{
    const QString albumText = q.value(QStringLiteral("albumid"));
    const QString dateStr = q.value(QStringLiteral("albumDateStr"));
    qint64 albumId = 0;
    // Both empty: no album chosen yet; a path is still handed out.
    if (!albumText.isEmpty() || !dateStr.isEmpty()) {
        const auto id = readId(albumText);
        if (!id)
            return {};
        const auto album = m_db.album(*id);
        if (!album || album->dateStr != dateStr)
            return {};
        albumId = album->id;
    }
    const QString folder = QDate::currentDate().toString(QStringLiteral("/yyyy/MM/dd/"));
    for (int attempt = 0; attempt < 8; ++attempt) {
        const quint64 r = QRandomGenerator::system()->generate64();
        // The name is 16 zero-padded hex digits of a random 64-bit value, e.g. 0xAB gives
        // "00000000000000ab.jpg" under the day's folder.
        const QString path = folder + QStringLiteral("%1.jpg").arg(r, 16, 16, QLatin1Char('0'));
        // When issuePath refuses a name another random one is tried; after eight refusals the
        // answer is empty.
        if (m_db.issuePath(path, albumId))
            return marked(path) + lineBreak;
    }
    return {};
}

QString vlSiteEndpoints::newPhoto(const vlQueryString &q, QString *outcome)
{
    vlDevDatabase::Photo photo;
    photo.path = q.value(QStringLiteral("photopath"));
    const auto albumId = readId(q.value(QStringLiteral("albumid")));
    // Every answer is noted under its path, so tests can count what a client sent.
    const auto answer = [&](qint64 v, const QString &name) {
        *outcome = name;
        if (!photo.path.isEmpty())
            m_db.noteRegistration(photo.path, albumId.value_or(0), name);
        return marked(QString::number(v)) + lineBreak;
    };
    photo.name = q.value(QStringLiteral("photoname"));
    photo.source = q.value(QStringLiteral("source"));
    const auto width = readId(q.value(QStringLiteral("photowidth")));
    const auto height = readId(q.value(QStringLiteral("photoheight")));
    const auto size = readId(q.value(QStringLiteral("photosize")));
    // Checks run in a fixed order and the first failure decides the code: a valid member naming
    // another member's album gets -3 even if its path was never issued.
    if (photo.path.isEmpty() || photo.name.isEmpty() || !width || !height || !size || *width <= 0
        || *height <= 0 || *size < 0)
        return answer(BadParameters, QStringLiteral("badParameters"));
    photo.width = *width;
    photo.height = *height;
    photo.sizeKib = *size;

    const auto member = readId(q.value(QStringLiteral("userid")));
    if (!member || !m_db.memberExists(*member))
        return answer(UnknownMember, QStringLiteral("unknownMember"));
    const auto album = albumId ? m_db.album(*albumId) : std::nullopt;
    if (!album || album->memberId != *member)
        return answer(UnknownAlbum, QStringLiteral("unknownAlbum"));
    const auto issuedFor = m_db.issuedFor(photo.path);
    if (!issuedFor)
        return answer(PathNotIssued, QStringLiteral("notIssued"));
    // A path belongs to the album it was handed out for; one handed out with no
    // album chosen belongs to none. Reusing it elsewhere is a client fault.
    if (*issuedFor != album->id)
        return answer(PathInOtherAlbum, QStringLiteral("otherAlbum"));
    // The file must already be in storage under this path; registering before the upload completes
    // answers FileNotStored.
    if (!m_storage.isStored(photo.path))
        return answer(FileNotStored, QStringLiteral("notStored"));
    // Strict on purpose: a client that registers a photo twice (after a Cancel,
    // on a new run) gets a refusal it can be tested for, not a quiet update.
    if (m_db.photoByPath(photo.path))
        return answer(AlreadyRegistered, QStringLiteral("duplicate"));
    photo.albumId = album->id;
    photo.memberId = *member;
    const qint64 id = m_db.savePhoto(photo);
    // A non-positive id from savePhoto counts as failure, keeping success ids apart from the
    // negative refusal codes.
    if (id <= 0)
        return answer(StoreFailed, QStringLiteral("storeFailed"));
    return answer(id, QStringLiteral("registered"));
}

QString vlSiteEndpoints::updateAlbumNum(const vlQueryString &q)
{
    const auto albumId = readId(q.value(QStringLiteral("albumid")));
    // A malformed albumid and a failed recount both answer 0.
    const auto count = albumId ? m_db.recount(*albumId) : std::nullopt;
    return marked(QString::number(count ? *count : 0)) + lineBreak;
}

QString vlSiteEndpoints::albumTags() const
{
    // Line breaks between records, as the site's page has them.
    QString text = listBegin + lineBreak;
    const QList<vlDevDatabase::Category> categories = m_db.categories();
    for (const vlDevDatabase::Category &c : categories)
        text += QString::number(c.id) + fieldSep + c.nameZh + QLatin1Char(' ') + c.nameEn + recordSep
            + lineBreak;
    return text + listEnd + lineBreak;
}

QString vlSiteEndpoints::createAlbum(const vlQueryString &q)
{
    // Every refusal below answers this same text: zero and the separator, with no date.
    const QString refused = QStringLiteral("0") + fieldSep;
    vlDevDatabase::Album album;
    album.name = q.value(QStringLiteral("albumname"));
    album.note = q.value(QStringLiteral("note"));
    // The name needs a non-space character, at most 50 UTF-16 code units, and none of the reply
    // separators.
    if (album.name.trimmed().isEmpty() || album.name.size() > maxAlbumNameLength || breaksReplies(album.name))
        return refused;

    const QString permit = q.value(QStringLiteral("permitType"));
    // The text is compared, not parsed, so "01" or " 1" is refused.
    if (permit != QLatin1String("1") && permit != QLatin1String("2"))
        return refused;
    album.permit = permit.toInt();

    const auto member = readId(q.value(QStringLiteral("userid")));
    if (!member || !m_db.memberExists(*member))
        return refused;
    album.memberId = *member;

    // The category is the position in the albumTag.jsp list, 0 for none.
    const auto tag = readId(q.value(QStringLiteral("tagType")));
    // With 10 categories, tags 0 through 10 pass, while -1 or 11 are refused.
    if (!tag || *tag < 0 || *tag > m_db.categories().size())
        return refused;
    album.categoryPosition = int(*tag);

    if (m_db.albumNameTaken(album.memberId, album.name))
        return refused;
    album.dateStr = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 id = m_db.createAlbum(album);
    if (id <= 0)
        return refused;
    // Success answers the new id, the separator and the day's date, without markers.
    return QString::number(id) + fieldSep + album.dateStr;
}
