#pragma once

#include <QByteArray>
#include <QList>

// One entry of a server folder listing; the name is the bytes the server sent.
struct vlFtpEntry
{
    QByteArray name;
    bool isFile = false;
    qint64 size = -1; // -1: the listing gave none
};

// Reads folder listings: the machine form (MLSD) and, for servers without it,
// the ls-style and DOS-style forms of LIST.
class vlFtpListing
{
public:
    static QList<vlFtpEntry> parseMlsd(const QByteArray &text);
    static QList<vlFtpEntry> parseList(const QByteArray &text);

private:
    static QList<QByteArray> lines(const QByteArray &text);
    static bool parseUnixLine(const QByteArray &line, vlFtpEntry &entry);
    static bool parseDosLine(const QByteArray &line, vlFtpEntry &entry);
};
