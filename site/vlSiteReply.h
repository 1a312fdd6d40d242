#pragma once

#include "site/AlbumInfo.h"
#include "site/StorageAccount.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QByteArray;
class QNetworkReply;
class QTextCodec;

// Reading the site's replies. They carry no status of their own: a reply is
// judged only by its text, so a failed transfer (empty or cut body) simply fails
// the parse of the endpoint it answers.
class vlSiteReply
{
public:
    // Markers and separators, matched as plain, case-sensitive text.
    static QString beginMarker() { return QStringLiteral("[/begin/]"); }
    static QString endMarker() { return QStringLiteral("[/end/]"); }
    static QString recordSeparator() { return QStringLiteral("<br/>"); }
    static QString fieldSeparator() { return QStringLiteral("/\\/"); }
    static QString valueMarker() { return QStringLiteral("</\\/>"); }

    // The code page of the replies: the "siteCodec" setting, the locale's when
    // that is empty or names no known codec.
    static QTextCodec *siteCodec();

    // The whole body up to its first zero byte, decoded with siteCodec().
    static QString replyText(QNetworkReply *reply);
    static QString replyText(const QByteArray &body);
    static QString replyText(const QByteArray &body, QTextCodec *codec);

    // The decimal number between the first and the last value marker; nothing
    // when there are fewer than two markers or nothing between them. White space
    // around the digits is allowed; text that is not a number reads as 0.
    static std::optional<qint32> markedValue(const QString &text);
    static std::optional<qint64> markedValue64(const QString &text);

    // newPhoto.jsp: the marked photo id. Unlike markedValue(), text that is not
    // a number is nothing: reading it as 0 would report a failed registration
    // as a success.
    static std::optional<qint64> registeredPhotoId(const QString &text);

    // The records of a list reply, each with at least 2 fields; nothing when the
    // text holds no begin marker.
    static std::optional<QList<QStringList>> listRecords(const QString &text);

    // albumlist.jsp: nothing without a list (the caller keeps what it had).
    static std::optional<AlbumList> albumList(const QString &text);
    // albumTag.jsp: the display names in list order; position + 1 is the
    // category number sent back. Empty without a list.
    static QStringList categories(const QString &text);
    // userAndPwd.jsp: nothing unless three non-empty parts are found.
    static std::optional<StorageAccount> storageAccount(const QString &text);
    // getPhotoPath.jsp: the storage path; nothing for an empty reply or when no
    // path is left after the markers and line breaks are removed.
    // Nothing unless what is left looks like a storage path (see looksLikePath).
    static std::optional<QString> photoPath(const QString &text);
    // Starts with "/", at most MaxPathLength characters, no white space,
    // control or format characters, "<", ">" or "\\", no empty, "." or ".." segment.
    static bool looksLikePath(const QString &path);
    static constexpr qsizetype MaxPathLength = 400;
    // The same for a finished reply; a reply reporting a network error is a
    // failure whatever its body holds.
    static std::optional<QString> photoPath(QNetworkReply *reply);

    struct CreatedAlbum
    {
        enum Outcome { NetworkError, Refused, Created };
        Outcome outcome = NetworkError;
        qint32 id = 0;
        QString dateStr;
    };
    // creatAlbum.jsp: no field separator is a network failure; an id of 0 the
    // site's refusal.
    static CreatedAlbum createdAlbum(const QString &text);

    // A decimal number with white space around it; 0 when it is not one.
    static qint32 toInt32(const QString &text);
    static qint64 toInt64(const QString &text);

private:
    static std::optional<QString> markedText(const QString &text);
};
