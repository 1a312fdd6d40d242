#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The stand-in's SQLite store: members, categories, albums, photos, the storage
// paths handed out and the storage folders. Every value goes in as a bound
// parameter.
class vlDevDatabase
{
public:
    struct Album
    {
        qint64 id = 0;
        qint64 memberId = 0;
        QString name;
        QString note;
        int permit = 1; // 1 public, 2 private
        int categoryPosition = 0; // 0: none
        QString dateStr;
        qint64 count = 0; // as of the last recount
        QString created;
    };
    struct Category
    {
        qint64 id = 0;
        int position = 0;
        QString nameZh;
        QString nameEn;
    };
    struct Photo
    {
        qint64 id = 0;
        qint64 albumId = 0;
        qint64 memberId = 0;
        QString path;
        QString name;
        qint64 width = 0;
        qint64 height = 0;
        qint64 sizeKib = 0;
        QString source;
        QString created;
    };

    vlDevDatabase();
    ~vlDevDatabase();
    vlDevDatabase(const vlDevDatabase &) = delete;
    vlDevDatabase &operator=(const vlDevDatabase &) = delete;

    bool open(const QString &file, QString *error);

    QString setting(const QString &key) const;
    bool setSetting(const QString &key, const QString &value);

    // Adds the member, or gives an existing one (same e-mail, any case) this
    // password; the id of an existing member never changes. 0 on failure.
    qint64 seedMember(const QString &email, const QString &password);
    // A new member only; 0 when the e-mail is taken or on failure.
    qint64 registerMember(const QString &email, const QString &password);
    // The member id, or -1 for an unknown e-mail or a wrong password.
    qint64 checkLogin(const QString &email, const QString &password) const;
    bool memberExists(qint64 id) const;
    QString memberEmail(qint64 id) const;

    QList<Category> categories() const;
    QList<Album> albumsOf(qint64 memberId) const;
    QList<Album> allAlbums() const;
    std::optional<Album> album(qint64 id) const;
    bool albumNameTaken(qint64 memberId, const QString &name) const;
    // The new album's id, 0 on failure (such as a name the member already uses).
    qint64 createAlbum(const Album &album);

    // albumId 0: handed out with no album chosen.
    bool issuePath(const QString &path, qint64 albumId);
    // The album a path was handed out for (0 for none); nothing when it never was.
    std::optional<qint64> issuedFor(const QString &path) const;

    std::optional<Photo> photoByPath(const QString &path) const;
    // Inserts the photo; 0 on failure, such as a path already registered.
    qint64 savePhoto(const Photo &photo);
    // Notes one newPhoto.jsp request for a path and how it ended ("registered",
    // "duplicate", "otherAlbum" or another refusal's name).
    bool noteRegistration(const QString &path, qint64 albumId, const QString &outcome);
    QList<Photo> photosOf(qint64 albumId) const;
    QList<Photo> recentPhotos(int limit) const;
    // Counts the album's photos and stores the count; nothing for an unknown album.
    std::optional<qint64> recount(qint64 albumId);

    bool folderExists(const QString &bucket, const QString &path) const;
    bool addFolder(const QString &bucket, const QString &path);

    QJsonArray membersJson() const;
    QJsonArray albumsJson(std::optional<qint64> memberId) const;
    QJsonArray photosJson(std::optional<qint64> albumId) const;
    // Per path: {attempts, registered, duplicate, otherAlbum, refused}.
    QJsonObject registrationsJson() const;

    static QByteArray hashPassword(const QString &password, const QByteArray &salt);

private:
    bool exec(const QString &sql, QString *error);
    bool setPassword(qint64 id, const QString &password);

    QString m_connection;
};
