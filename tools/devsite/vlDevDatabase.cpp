/*
 * Keeps the dev site's state in an SQLite file: members with salted password hashes, categories,
 * albums, photos, issued upload paths, a log of registration attempts, folders and key/value
 * settings. Each instance registers its own named Qt connection in open, and every method looks
 * that connection up again by name. open must therefore succeed before any other call, and the
 * destructor drops the connection. Writers report failure as 0, false or nullopt, and readers as
 * empty lists or values. The *Json methods turn rows into arrays and objects for the admin
 * endpoints.
 */
#include "tools/devsite/vlDevDatabase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// PBKDF2 rounds per hash; changing this makes every stored hash stop matching its password.
constexpr int passwordIterations = 10000;

// Local time to the second; the fixed-width pattern sorts as text in time order.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString normalEmail(const QString &email)
{
    return email.trimmed().toLower();
}

// Unequal lengths return at once. Otherwise every byte pair is XORed into diff, so the loop runs
// the full length wherever the first difference lies. For "ab" against "ac", diff becomes 'b' ^
// 'c' = 1 and the result is false.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a.at(i)) ^ uchar(b.at(i));
    return diff == 0;
}

// Reads by column index, in the order albumColumns selects them, so reordering one requires
// changing the other.
vlDevDatabase::Album albumFrom(const QSqlQuery &q)
{
    vlDevDatabase::Album a;
    a.id = q.value(0).toLongLong();
    a.memberId = q.value(1).toLongLong();
    a.name = q.value(2).toString();
    a.note = q.value(3).toString();
    a.permit = q.value(4).toInt();
    a.categoryPosition = q.value(5).toInt();
    a.dateStr = q.value(6).toString();
    a.count = q.value(7).toLongLong();
    a.created = q.value(8).toString();
    return a;
}

// Bound to photoColumns by index in the same way.
vlDevDatabase::Photo photoFrom(const QSqlQuery &q)
{
    vlDevDatabase::Photo p;
    p.id = q.value(0).toLongLong();
    p.albumId = q.value(1).toLongLong();
    p.memberId = q.value(2).toLongLong();
    p.path = q.value(3).toString();
    p.name = q.value(4).toString();
    p.width = q.value(5).toLongLong();
    p.height = q.value(6).toLongLong();
    p.sizeKib = q.value(7).toLongLong();
    p.source = q.value(8).toString();
    p.created = q.value(9).toString();
    return p;
}

// Each select ends in a space so that a WHERE or ORDER BY clause can be appended directly.
const char albumColumns[]
    = "SELECT id, member_id, name, note, permit, category, date_str, photo_count, created FROM albums ";
const char photoColumns[]
    = "SELECT id, album_id, member_id, path, name, width, height, size_kib, source, created FROM photos ";

// "category" carries the category position, not the category id.
QJsonObject albumJson(const vlDevDatabase::Album &a)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), a.id);
    o.insert(QStringLiteral("member"), a.memberId);
    o.insert(QStringLiteral("name"), a.name);
    o.insert(QStringLiteral("note"), a.note);
    o.insert(QStringLiteral("permit"), a.permit);
    o.insert(QStringLiteral("category"), a.categoryPosition);
    o.insert(QStringLiteral("dateStr"), a.dateStr);
    o.insert(QStringLiteral("count"), a.count);
    o.insert(QStringLiteral("created"), a.created);
    return o;
}

QJsonObject photoJson(const vlDevDatabase::Photo &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("album"), p.albumId);
    o.insert(QStringLiteral("member"), p.memberId);
    o.insert(QStringLiteral("path"), p.path);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("width"), p.width);
    o.insert(QStringLiteral("height"), p.height);
    o.insert(QStringLiteral("sizeKiB"), p.sizeKib);
    o.insert(QStringLiteral("source"), p.source);
    o.insert(QStringLiteral("created"), p.created);
    return o;
}

} // namespace

// The object's address in hex gives each live instance its own connection name, so two instances
// in one process never share a Qt connection.
vlDevDatabase::vlDevDatabase()
    : m_connection(QStringLiteral("devsite-%1").arg(quintptr(this), 0, 16))
{
}

vlDevDatabase::~vlDevDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Runs one statement on this instance's connection and copies the driver's error text into *error
// on failure.
bool vlDevDatabase::exec(const QString &sql, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool vlDevDatabase::open(const QString &file, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // Every statement can run again on an existing file without losing data: tables use IF NOT
    // EXISTS, and the sequence row is inserted only when absent, so the first album on a fresh
    // file gets id 1001. foreign_keys is a per-connection setting, so it is set on each open.
    const char *const schema[] = {
        "PRAGMA foreign_keys = ON",
        "PRAGMA journal_mode = WAL",
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS members (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " email TEXT NOT NULL UNIQUE, salt BLOB NOT NULL, hash BLOB NOT NULL, created TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, position INTEGER NOT NULL UNIQUE,"
        " name_zh TEXT NOT NULL, name_en TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS albums (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " member_id INTEGER NOT NULL REFERENCES members(id), name TEXT NOT NULL, note TEXT NOT NULL,"
        " permit INTEGER NOT NULL, category INTEGER NOT NULL, date_str TEXT NOT NULL,"
        " photo_count INTEGER NOT NULL DEFAULT 0, created TEXT NOT NULL, UNIQUE (member_id, name))",
        "CREATE TABLE IF NOT EXISTS photos (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " album_id INTEGER NOT NULL REFERENCES albums(id), member_id INTEGER NOT NULL REFERENCES "
        "members(id),"
        " path TEXT NOT NULL UNIQUE, name TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,"
        " size_kib INTEGER NOT NULL, source TEXT NOT NULL, created TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS photos_album ON photos (album_id)",
        "CREATE TABLE IF NOT EXISTS issued_paths (path TEXT PRIMARY KEY, album_id INTEGER NOT NULL,"
        " issued TEXT NOT NULL)",
        // Every registration request the site handled, refused ones too: tests
        // count them to catch a client that registers a photo twice.
        "CREATE TABLE IF NOT EXISTS registrations (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " path TEXT NOT NULL, album_id INTEGER NOT NULL, outcome TEXT NOT NULL, at TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS folders (bucket TEXT NOT NULL, path TEXT NOT NULL,"
        " PRIMARY KEY (bucket, path))",
        // Album ids well apart from member ids, so a client that mixes the two up is caught.
        "INSERT INTO sqlite_sequence (name, seq) SELECT 'albums', 1000"
        " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'albums')",
    };
    // The first failing statement stops open and leaves its message in *error.
    for (const char *sql : schema)
        if (!exec(QString::fromLatin1(sql), error))
            return false;

    struct Seed
    {
        int id;
        const char16_t *zh;
        const char *en;
    };
    // Ids unlike the positions: the client sends the position.
    static const Seed seeds[] = {
        {101, u"风景", "Landscape"}, {102, u"人像", "Portrait"}, {105, u"旅行", "Travel"},
        {107, u"家庭", "Family"},    {110, u"美食", "Food"},     {111, u"动物", "Animals"},
        {120, u"其他", "Other"},
    };
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO categories (id, position, name_zh, name_en) VALUES (?, ?, ?, ?)"));
    // Positions follow the array order, 1 to 7. INSERT OR IGNORE skips a seed whose id or position
    // already exists, so editing a name here does not change rows already stored.
    int position = 1;
    for (const Seed &s : seeds) {
        q.addBindValue(s.id);
        q.addBindValue(position++);
        q.addBindValue(QString::fromUtf16(s.zh));
        q.addBindValue(QString::fromLatin1(s.en));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// An empty string comes back both for a missing key and for a failed query.
QString vlDevDatabase::setting(const QString &key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

// INSERT OR REPLACE overwrites the value of an existing key.
bool vlDevDatabase::setSetting(const QString &key, const QString &value)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    return q.exec();
}

// PBKDF2-HMAC-SHA256 with passwordIterations rounds, giving 32 bytes. The same password and salt
// always give the same bytes, which checkLogin relies on.
QByteArray vlDevDatabase::hashPassword(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              passwordIterations, 32);
}

// A fresh 16-byte salt replaces the old one together with the hash. The result is the statement's
// success, so an id with no row still yields true.
bool vlDevDatabase::setPassword(qint64 id, const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE members SET salt = ?, hash = ? WHERE id = ?"));
    q.addBindValue(salt);
    q.addBindValue(hashPassword(password, salt));
    q.addBindValue(id);
    return q.exec();
}

// The email is stored normalized. A second registration of the same normalized email breaks the
// UNIQUE constraint and returns 0, a value AUTOINCREMENT ids never take.
qint64 vlDevDatabase::registerMember(const QString &email, const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO members (email, salt, hash, created) VALUES (?, ?, ?, ?)"));
    q.addBindValue(normalEmail(email));
    q.addBindValue(salt);
    q.addBindValue(hashPassword(password, salt));
    q.addBindValue(now());
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

// Sets up a known account idempotently. An existing email keeps its id and gets a new hash only
// when the given password no longer logs in; a new email is registered. A result of 0 means the
// update or the insert failed.
qint64 vlDevDatabase::seedMember(const QString &email, const QString &password)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT id FROM members WHERE email = ?"));
    q.addBindValue(normalEmail(email));
    if (q.exec() && q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // checkLogin returns -1 for a wrong password, never a real id, so this is false only when
        // the stored hash already matches.
        if (checkLogin(email, password) != id && !setPassword(id, password))
            return 0;
        return id;
    }
    return registerMember(email, password);
}

// Returns -1 for an unknown email and for a wrong password alike, so a caller cannot tell the two
// apart from the result.
qint64 vlDevDatabase::checkLogin(const QString &email, const QString &password) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT id, salt, hash FROM members WHERE email = ?"));
    q.addBindValue(normalEmail(email));
    if (!q.exec() || !q.next())
        return -1;
    if (!sameBytes(hashPassword(password, q.value(1).toByteArray()), q.value(2).toByteArray()))
        return -1;
    return q.value(0).toLongLong();
}

// Goes through memberEmail, so a member stored with an empty email counts as absent.
bool vlDevDatabase::memberExists(qint64 id) const
{
    return !memberEmail(id).isEmpty();
}

QString vlDevDatabase::memberEmail(qint64 id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT email FROM members WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

QList<vlDevDatabase::Category> vlDevDatabase::categories() const
{
    QList<Category> list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A failed query leaves the list empty; otherwise rows come in position order.
    if (!q.exec(QStringLiteral("SELECT id, position, name_zh, name_en FROM categories ORDER BY position")))
        return list;
    while (q.next())
        list.append(
            {q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    return list;
}

QList<vlDevDatabase::Album> vlDevDatabase::albumsOf(qint64 memberId) const
{
    QList<Album> list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(albumColumns) + QStringLiteral("WHERE member_id = ? ORDER BY id"));
    q.addBindValue(memberId);
    if (q.exec())
        while (q.next())
            list.append(albumFrom(q));
    return list;
}

QList<vlDevDatabase::Album> vlDevDatabase::allAlbums() const
{
    QList<Album> list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (q.exec(QString::fromLatin1(albumColumns) + QStringLiteral("ORDER BY member_id, id")))
        while (q.next())
            list.append(albumFrom(q));
    return list;
}

std::optional<vlDevDatabase::Album> vlDevDatabase::album(qint64 id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(albumColumns) + QStringLiteral("WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return albumFrom(q);
    return std::nullopt;
}

// The name match is case-sensitive, as SQLite compares TEXT by default, which is the same rule the
// UNIQUE (member_id, name) constraint applies when createAlbum inserts.
bool vlDevDatabase::albumNameTaken(qint64 memberId, const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT 1 FROM albums WHERE member_id = ? AND name = ?"));
    q.addBindValue(memberId);
    q.addBindValue(name);
    return q.exec() && q.next();
}

// album.id and album.count are ignored: the row gets the next id and a count of 0. The method
// returns 0 on failure, such as a taken name or, with foreign keys on, a member id that has no
// row.
qint64 vlDevDatabase::createAlbum(const Album &album)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO albums (member_id, name, note, permit, category, date_str, "
                             "photo_count, created) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
    q.addBindValue(album.memberId);
    q.addBindValue(album.name);
    q.addBindValue(album.note);
    q.addBindValue(album.permit);
    q.addBindValue(album.categoryPosition);
    q.addBindValue(album.dateStr);
    q.addBindValue(now());
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

// path is the primary key of issued_paths, so issuing the same path twice returns false the second
// time.
bool vlDevDatabase::issuePath(const QString &path, qint64 albumId)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO issued_paths (path, album_id, issued) VALUES (?, ?, ?)"));
    q.addBindValue(path);
    q.addBindValue(albumId);
    q.addBindValue(now());
    return q.exec();
}

// Returns the album the path was issued for, or nullopt when the path was never issued or the
// query failed.
std::optional<qint64> vlDevDatabase::issuedFor(const QString &path) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT album_id FROM issued_paths WHERE path = ?"));
    q.addBindValue(path);
    if (q.exec() && q.next())
        return q.value(0).toLongLong();
    return std::nullopt;
}

std::optional<vlDevDatabase::Photo> vlDevDatabase::photoByPath(const QString &path) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(photoColumns) + QStringLiteral("WHERE path = ?"));
    q.addBindValue(path);
    if (q.exec() && q.next())
        return photoFrom(q);
    return std::nullopt;
}

qint64 vlDevDatabase::savePhoto(const Photo &photo)
{
    // The path is unique: a second registration fails here too.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Foreign keys also refuse an album or member id that has no row; any failure returns 0.
    q.prepare(QStringLiteral("INSERT INTO photos (album_id, member_id, path, name, width, height, size_kib, "
                             "source, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(photo.albumId);
    q.addBindValue(photo.memberId);
    q.addBindValue(photo.path);
    q.addBindValue(photo.name);
    q.addBindValue(photo.width);
    q.addBindValue(photo.height);
    q.addBindValue(photo.sizeKib);
    q.addBindValue(photo.source);
    q.addBindValue(now());
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

// Appends a row on every call, repeats included; registrationsJson later groups these rows by path
// and outcome.
bool vlDevDatabase::noteRegistration(const QString &path, qint64 albumId, const QString &outcome)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO registrations (path, album_id, outcome, at) VALUES (?, ?, ?, ?)"));
    q.addBindValue(path);
    q.addBindValue(albumId);
    q.addBindValue(outcome);
    q.addBindValue(now());
    return q.exec();
}

QList<vlDevDatabase::Photo> vlDevDatabase::photosOf(qint64 albumId) const
{
    QList<Photo> list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(photoColumns) + QStringLiteral("WHERE album_id = ? ORDER BY id"));
    q.addBindValue(albumId);
    if (q.exec())
        while (q.next())
            list.append(photoFrom(q));
    return list;
}

// Newest first by id; SQLite treats a negative LIMIT as no limit.
QList<vlDevDatabase::Photo> vlDevDatabase::recentPhotos(int limit) const
{
    QList<Photo> list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(photoColumns) + QStringLiteral("ORDER BY id DESC LIMIT ?"));
    q.addBindValue(limit);
    if (q.exec())
        while (q.next())
            list.append(photoFrom(q));
    return list;
}

// The album is checked first because an UPDATE on a missing id succeeds without touching a row.
// The count is recomputed from photos rather than adjusted, so three photo rows with album_id 1001
// set photo_count to 3 whatever it held before. The album is then read again to return the stored
// value.
std::optional<qint64> vlDevDatabase::recount(qint64 albumId)
{
    if (!album(albumId))
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE albums SET photo_count = "
                             "(SELECT COUNT(*) FROM photos WHERE album_id = albums.id) WHERE id = ?"));
    q.addBindValue(albumId);
    if (!q.exec())
        return std::nullopt;
    const auto a = album(albumId);
    if (!a)
        return std::nullopt;
    return a->count;
}

bool vlDevDatabase::folderExists(const QString &bucket, const QString &path) const
{
    // The root needs no row: "/" exists in every bucket.
    if (path == QLatin1String("/"))
        return true;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT 1 FROM folders WHERE bucket = ? AND path = ?"));
    q.addBindValue(bucket);
    q.addBindValue(path);
    return q.exec() && q.next();
}

bool vlDevDatabase::addFolder(const QString &bucket, const QString &path)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // OR IGNORE lets adding an existing folder succeed without creating a second row.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO folders (bucket, path) VALUES (?, ?)"));
    q.addBindValue(bucket);
    q.addBindValue(path);
    return q.exec();
}

// Only id, email and created are exported; salt and hash stay out.
QJsonArray vlDevDatabase::membersJson() const
{
    QJsonArray list;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (q.exec(QStringLiteral("SELECT id, email, created FROM members ORDER BY id"))) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("email"), q.value(1).toString());
            o.insert(QStringLiteral("created"), q.value(2).toString());
            list.append(o);
        }
    }
    return list;
}

// Without a member id every album is listed, ordered by member and then by id.
QJsonArray vlDevDatabase::albumsJson(std::optional<qint64> memberId) const
{
    QJsonArray list;
    const QList<Album> albums = memberId ? albumsOf(*memberId) : allAlbums();
    for (const Album &a : albums)
        list.append(albumJson(a));
    return list;
}

QJsonArray vlDevDatabase::photosJson(std::optional<qint64> albumId) const
{
    QJsonArray list;
    QList<Photo> photos;
    // Without an album id every photo is listed in id order, through the same photoFrom mapping.
    if (albumId) {
        photos = photosOf(*albumId);
    } else {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        if (q.exec(QString::fromLatin1(photoColumns) + QStringLiteral("ORDER BY id")))
            while (q.next())
                photos.append(photoFrom(q));
    }
    for (const Photo &p : photos)
        list.append(photoJson(p));
    return list;
}

// Builds one object per path with five counters. The three named outcomes count under their own
// key, any other outcome under "refused", and "attempts" sums them all. A path with one
// "registered", two "duplicate" and one other outcome gives attempts 4, registered 1, duplicate 2,
// otherAlbum 0 and refused 1.
QJsonObject vlDevDatabase::registrationsJson() const
{
    QJsonObject all;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("SELECT path, outcome, COUNT(*) FROM registrations GROUP BY path, outcome")))
        return all;
    static const QStringList own {QStringLiteral("registered"), QStringLiteral("duplicate"),
                                  QStringLiteral("otherAlbum")};
    while (q.next()) {
        const QString path = q.value(0).toString();
        const QString outcome = q.value(1).toString();
        const qint64 n = q.value(2).toLongLong();
        QJsonObject counts = all.value(path).toObject();
        // A path seen for the first time starts with all five keys at 0, so every path object has
        // the same shape even when some outcomes never occurred.
        if (counts.isEmpty()) {
            for (const QString &key :
                 {QStringLiteral("attempts"), QStringLiteral("registered"), QStringLiteral("duplicate"),
                  QStringLiteral("otherAlbum"), QStringLiteral("refused")})
                counts.insert(key, 0);
        }
        const QString key = own.contains(outcome) ? outcome : QStringLiteral("refused");
        // GROUP BY yields each (path, outcome) pair once, but several unknown outcomes all fall
        // into "refused", so counts are added rather than set.
        counts.insert(key, counts.value(key).toInteger() + n);
        counts.insert(QStringLiteral("attempts"), counts.value(QStringLiteral("attempts")).toInteger() + n);
        all.insert(path, counts);
    }
    return all;
}
