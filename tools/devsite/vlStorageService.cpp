/*
 * Serves one storage bucket from a folder on disk, and records the bucket's folders in the
 * database as well. handle() cuts the bucket prefix off the raw path, decodes and checks the rest
 * into segments, and dispatches by method. GET reads a file without a signature. HEAD, POST and
 * PUT first pass refuseUnsigned(), which checks the Date header and an md5 signature built from
 * the operator's hashed password. Each refusal is a JSON body from storageError(). Paths reach the
 * disk only as segments that segments() has accepted, which keeps every file below the root
 * folder.
 */
#include "tools/devsite/vlStorageService.h"

#include "tools/devsite/vlDevDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

namespace {

// The service answers a refusal with a JSON body: what went wrong in a few
// words, a code, and the request's id.
vlHttpResponse storageError(int status, qint64 code, const char *msg)
{
    // The id is a fresh random UUID for each refusal, written as 32 hex digits without braces or
    // dashes.
    QJsonObject o;
    o.insert(QStringLiteral("msg"), QString::fromLatin1(msg));
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::Id128));
    return vlHttpResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

} // namespace

// Only the password's md5 is kept, as lower-case hex, because that is the form signature() takes
// as its last part. The root folder is created here, so later mkpath calls and file moves have a
// place to start.
vlStorageService::vlStorageService(vlDevDatabase &db, const QString &root, const QString &bucket,
                                   const QString &operatorName, const QString &operatorPassword)
    : m_db(db)
    , m_root(root)
    , m_bucket(bucket)
    , m_operator(operatorName)
    , m_passwordMd5(QCryptographicHash::hash(operatorPassword.toUtf8(), QCryptographicHash::Md5).toHex())
{
    QDir().mkpath(m_root);
}

bool vlStorageService::handlesPath(const QByteArray &rawPath) const
{
    // The comparison runs on raw bytes and needs a following slash, so "/bucketx/..." stays out
    // when the bucket is "bucket". The bare "/bucket" counts as the bucket's root.
    const QByteArray prefix = '/' + m_bucket.toUtf8();
    return rawPath == prefix || rawPath.startsWith(prefix + '/');
}

QString vlStorageService::urlPath(const QString &storagePath) const
{
    // A relative or unsafe path gives an empty string instead of a URL. Each segment is
    // percent-encoded on its own, so "/2011/a b.jpg" in bucket "pics" becomes
    // "/pics/2011/a%20b.jpg", and the slashes between segments stay literal.
    const auto parts = segments(storagePath);
    if (!parts)
        return {};
    QString url = QLatin1Char('/') + m_bucket;
    for (const QString &s : *parts)
        url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
    return url;
}

std::optional<QStringList> vlStorageService::segments(const QString &decodedPath)
{
    // A storage path must start with a slash; anything else is refused.
    if (!decodedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList parts = decodedPath.mid(1).split(QLatin1Char('/'));
    if (parts.size() == 1 && parts.constFirst().isEmpty())
        return QStringList(); // the bucket's root
    // Every segment becomes a name on disk under m_root. Empty names (from "//" or a trailing
    // slash), ".", "..", NUL, backslashes and names over 255 UTF-8 bytes are refused, and one bad
    // segment refuses the whole path. For example, "/a/../b" fails on "..".
    for (const QString &p : std::as_const(parts)) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QChar(0))
            || p.contains(QLatin1Char('\\')) || p.toUtf8().size() > 255)
            return std::nullopt;
    }
    return parts;
}

std::optional<QStringList> vlStorageService::rawSegments(const QByteArray &rawStoragePath)
{
    // An empty remainder is a request for "/bucket" itself, the bucket's root.
    if (rawStoragePath.isEmpty())
        return QStringList();
    if (!rawStoragePath.startsWith('/'))
        return std::nullopt;
    QStringList parts;
    const QList<QByteArray> raw = rawStoragePath.mid(1).split('/');
    for (const QByteArray &r : raw) {
        // Each segment is decoded only after the split on literal slashes. So "%2e%2e" decodes to
        // ".." and is still caught by segments() below.
        const QString p = QString::fromUtf8(QByteArray::fromPercentEncoding(r));
        // A slash that came percent-encoded would otherwise split the segment later.
        if (p.contains(QLatin1Char('/')))
            return std::nullopt;
        parts.append(p);
    }
    // A raw "/" gives one empty part, which means the bucket's root. This is handled here, before
    // segments() would refuse the empty name.
    if (parts.size() == 1 && parts.constFirst().isEmpty())
        return QStringList();
    // The decoded segments are joined again and checked by segments(), so raw and decoded paths
    // obey the same rules.
    return segments(QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

QString vlStorageService::diskPath(const QStringList &parts) const
{
    // No checks happen here: callers pass only segments that segments() accepted. An empty list
    // gives the root folder itself.
    QString path = m_root;
    for (const QString &p : parts)
        path += QLatin1Char('/') + p;
    return path;
}

bool vlStorageService::isStored(const QString &storagePath) const
{
    const auto parts = segments(storagePath);
    // The bucket's root is never a stored file, so an empty segment list answers false.
    if (!parts || parts->isEmpty())
        return false;
    return QFileInfo(diskPath(*parts)).isFile();
}

std::optional<QDateTime> vlStorageService::parseHttpDate(const QByteArray &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{1,2}) "
                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9]{4}) "
                       "([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    // The text is read as Latin-1 and must match the whole pattern, "GMT" included. Other time
    // zones and the other HTTP date forms give nothing.
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList days
        = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
           QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    static const QStringList months
        = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
           QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
           QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // A month's place in the list plus one gives its number: "Dec" is at 11, so it is month 12. An
    // impossible date such as "31 Feb" makes the QDate invalid, and it is refused just below.
    const QDate date(m.captured(4).toInt(), int(months.indexOf(m.captured(3))) + 1, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // QDate numbers Monday as 1, which matches the list position plus one. "Wed, 01 Dec 2010"
    // passes because that date is day 3, while "Thu, 01 Dec 2010" is refused.
    if (date.dayOfWeek() != days.indexOf(m.captured(1)) + 1)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QByteArray vlStorageService::signature(const QByteArray &method, const QByteArray &uri,
                                       const QByteArray &date, qint64 length,
                                       const QByteArray &passwordMd5Hex)
{
    // Example: a PUT of 10 bytes to "/pics/a.jpg" hashes "PUT&/pics/a.jpg&Wed, 01 Dec 2010
    // 08:00:00 GMT&10&" followed by the password's md5 hex. The uri is used exactly as given.
    const QByteArray text
        = method + '&' + uri + '&' + date + '&' + QByteArray::number(length) + '&' + passwordMd5Hex;
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

vlHttpResponse vlStorageService::handle(vlHttpRequest &request)
{
    // The raw path still starts with "/bucket". Skipping one slash plus the bucket's UTF-8 length
    // leaves the storage path: "/pics/2011/a.jpg" gives "/2011/a.jpg", and "/pics" gives an empty
    // remainder. This relies on the prefix that handlesPath() checks.
    const QByteArray storageRaw = request.path.mid(1 + m_bucket.toUtf8().size());
    const auto parts = rawSegments(storageRaw);
    if (!parts)
        return storageError(400, 40001000, "wrong uri");
    // POST and PUT share one upload path. Any other method gets 405, with an Allow header that
    // lists the four accepted ones.
    if (request.method == "GET")
        return fetch(request, *parts);
    if (request.method == "HEAD")
        return info(request, *parts);
    if (request.method == "POST" || request.method == "PUT")
        return store(request, *parts);
    vlHttpResponse r = storageError(405, 40500001, "method not allowed");
    r.setHeader("Allow", "GET, HEAD, POST, PUT");
    return r;
}

std::optional<vlHttpResponse> vlStorageService::refuseUnsigned(const vlHttpRequest &request) const
{
    // Date first: an old request is refused whatever else it holds.
    if (!request.hasHeader("Date"))
        return storageError(401, 40100001, "need date header");
    // A Date that is present but not in the one accepted format is refused the same way as a
    // missing one.
    const QByteArray dateText = request.header("Date");
    const auto date = parseHttpDate(dateText);
    if (!date)
        return storageError(401, 40100001, "need date header");
    // The skew counts both ways, so a clock that is ahead is treated like one that is behind. With
    // the limit of 1800 seconds, a Date 31 minutes off (1860 seconds) is refused either way.
    const qint64 skew = qAbs(date->secsTo(QDateTime::currentDateTimeUtc()));
    if (skew > maxClockSkewSecs)
        return storageError(401, 40100002, "date offset error");

    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("UpYun "))
        return storageError(401, 40100003, "need authorization header");
    // After the six characters of "UpYun " comes "operator:signature". Splitting at the last colon
    // lets the operator name itself hold colons. A missing colon, or an empty operator name (colon
    // at 0), counts as no authorization.
    const QByteArray credentials = authorization.mid(6);
    const qsizetype colon = credentials.lastIndexOf(':');
    if (colon <= 0)
        return storageError(401, 40100003, "need authorization header");
    // A wrong operator and a wrong signature give the same refusal code.
    if (credentials.left(colon) != m_operator.toUtf8())
        return storageError(401, 40100005, "signature error");
    // The signature covers the raw request path, the Date exactly as sent and the body's byte
    // count, so a change to any of them no longer matches. HEAD is checked the same way, with its
    // own body length.
    const QByteArray expected
        = signature(request.method, request.path, dateText, request.body->size(), m_passwordMd5);
    if (credentials.mid(colon + 1) != expected)
        return storageError(401, 40100005, "signature error");

    return std::nullopt;
}

vlHttpResponse vlStorageService::store(vlHttpRequest &request, const QStringList &parts)
{
    // A stored file needs a name, so neither the bucket root nor a path ending in a slash can be
    // an upload target.
    if (parts.isEmpty() || request.path.endsWith('/'))
        return storageError(400, 40001000, "wrong uri");

    // The signature is checked before anything on disk or in the database is read or written.
    if (std::optional<vlHttpResponse> refusal = refuseUnsigned(request))
        return *refusal;

    // Content-Md5 is optional. When it is sent, the value is trimmed and compared, ignoring case,
    // against the md5 of the received body.
    if (request.hasHeader("Content-Md5")) {
        if (request.header("Content-Md5").trimmed().toLower() != request.body->md5Hex())
            return storageError(400, 40001001, "wrong content-md5");
    }

    // Storing onto a name that is already a folder is a conflict.
    const QString target = diskPath(parts);
    if (QFileInfo(target).isDir())
        return storageError(409, 40900001, "file or directory conflict");

    // Every segment but the last names the folder, so ["2011","05","a.jpg"] gives "/2011/05". A
    // file at the top level gives an empty list and the folder "/".
    const QStringList folderParts = parts.mid(0, parts.size() - 1);
    QString folder = QStringLiteral("/") + folderParts.join(QLatin1Char('/'));
    if (!m_db.folderExists(m_bucket, folder)) {
        // A missing folder is only made when the client sends the header "mkdir: true", trimmed
        // and in any case. Otherwise the upload fails with 404.
        if (request.header("mkdir").trimmed().toLower() != "true")
            return storageError(404, 40400001, "file or directory not found");
        QString sub;
        // Walks down from the top, "/2011" then "/2011/05". It refuses when a file already sits
        // where a folder is needed, and records each level in the database.
        for (const QString &p : folderParts) {
            sub += QLatin1Char('/') + p;
            if (QFileInfo(diskPath(sub.mid(1).split(QLatin1Char('/')))).isFile())
                return storageError(409, 40900001, "file or directory conflict");
            if (!m_db.addFolder(m_bucket, sub))
                return storageError(500, 50000001, "internal error");
        }
    }
    // The folders are made on disk here whether or not the database already knew them.
    if (!QDir().mkpath(diskPath(folderParts)))
        return storageError(500, 50000001, "internal error");

    QString error;
    // The body is moved into place rather than copied. Any failure there is reported only as an
    // internal error.
    if (!request.body->moveTo(target, &error))
        return storageError(500, 50000001, "internal error");
    vlHttpResponse ok;
    ok.status = 200;
    return ok;
}

vlHttpResponse vlStorageService::fetch(const vlHttpRequest &, const QStringList &parts) const
{
    const QString file = diskPath(parts);
    // GET needs no signature, so stored pictures can be shown directly. The bucket root and
    // folders answer 404.
    if (parts.isEmpty() || !QFileInfo(file).isFile())
        return storageError(404, 40400001, "file or directory not found");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return storageError(500, 50000001, "internal error");
    // The content type comes from the suffix alone: JPEG and PNG are named, and anything else is
    // sent as octet-stream.
    const QString suffix = QFileInfo(file).suffix().toLower();
    QByteArray type = "application/octet-stream";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        type = "image/jpeg";
    else if (suffix == QLatin1String("png"))
        type = "image/png";
    return vlHttpResponse::text(200, f.readAll(), type);
}

vlHttpResponse vlStorageService::info(const vlHttpRequest &request, const QStringList &parts) const
{
    // Unlike GET, HEAD is signed, and the signature is checked before the file is looked up. So an
    // unsigned HEAD gets 401 whether or not the file exists.
    if (std::optional<vlHttpResponse> refusal = refuseUnsigned(request))
        return *refusal;
    const QFileInfo file(diskPath(parts));
    if (parts.isEmpty() || !file.isFile())
        return storageError(404, 40400001, "file or directory not found");
    vlHttpResponse r;
    r.status = 200;
    r.setHeader("x-upyun-file-type", "file");
    r.setHeader("x-upyun-file-size", QByteArray::number(file.size()));
    // The size is in bytes, and the date is the file's modification time in seconds since the Unix
    // epoch.
    r.setHeader("x-upyun-file-date", QByteArray::number(file.lastModified().toSecsSinceEpoch()));
    return r;
}
