/*
 * Turns the text of an FTP folder listing into vlFtpEntry records. lines() splits on LF, strips a
 * trailing CR and drops empty lines. parseMlsd reads the type and size facts before the first
 * space. parseList picks a form per line: DOS when the line starts with a digit, ls-style
 * otherwise. Lines that match neither are skipped, not treated as errors.
 */
#include "update/vlFtpListing.h"

#include <QByteArrayView>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

qint64 toSize(const QByteArray &digits)
{
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // Empty or non-digit text, and negative numbers, all give -1, the "no size" value of
    // vlFtpEntry.
    return ok && v >= 0 ? v : -1;
}

// Whitespace-separated tokens of a line with where each starts and ends.
struct Token
{
    qsizetype begin;
    qsizetype end;
};

// Stopping at `max` tokens leaves a name with spaces unsplit; the offsets let callers cut the name
// from the line as raw bytes.
QList<Token> tokens(const QByteArray &line, int max)
{
    QList<Token> out;
    qsizetype i = 0;
    while (i < line.size() && out.size() < max) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        const qsizetype b = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        out.append({b, i});
    }
    return out;
}

bool isMonth(QByteArrayView t)
{
    static const char *const months[]
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (t.size() != 3)
        return false;
    for (const char *m : months)
        if (t.compare(QByteArrayView(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QList<QByteArray> vlFtpListing::lines(const QByteArray &text)
{
    QList<QByteArray> out;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

QList<vlFtpEntry> vlFtpListing::parseMlsd(const QByteArray &text)
{
    QList<vlFtpEntry> out;
    for (const QByteArray &line : lines(text)) {
        // "fact=value;fact=value; name": the facts hold no space, the name may.
        const qsizetype space = line.indexOf(' ');
        // A line with no space, or nothing after it, has no name and is skipped.
        if (space < 0 || space + 1 >= line.size())
            continue;
        vlFtpEntry e;
        e.name = line.mid(space + 1);
        for (const QByteArray &fact : line.left(space).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            // Skips pieces without '=' or with an empty key, including the empty piece after a
            // trailing ';'.
            if (eq <= 0)
                continue;
            const QByteArray key = fact.left(eq).toLower();
            const QByteArray value = fact.mid(eq + 1);
            if (key == "type")
                e.isFile = value.toLower() == "file";
            else if (key == "size")
                e.size = toSize(value);
        }
        out.append(e);
    }
    return out;
}

bool vlFtpListing::parseUnixLine(const QByteArray &line, vlFtpEntry &entry)
{
    // "-rw-r--r-- 1 owner group 1234 Jan 01 12:00 name": the size stands before
    // the month, the name after day and time (or year). Owner or group may be missing.
    const QList<Token> t = tokens(line, 9);
    // In "-rw-r--r-- 1 owner group 1234 Jan 01 12:00 name" the month is token 5 and the size token
    // 4; k starts at 3 so that the month may follow just permissions, link count and size, and k +
    // 2 must leave room for day and time.
    for (int k = 3; k + 2 < t.size(); ++k) {
        const QByteArray month = line.mid(t[k].begin, t[k].end - t[k].begin);
        if (!isMonth(month))
            continue;
        const qint64 size = toSize(line.mid(t[k - 1].begin, t[k - 1].end - t[k - 1].begin));
        if (size < 0)
            continue;
        qsizetype nameStart = t[k + 2].end;
        // Only one blank is skipped, so a name that starts with spaces keeps them.
        if (nameStart < line.size() && isBlank(line[nameStart]))
            ++nameStart;
        if (nameStart >= line.size())
            return false;
        entry.name = line.mid(nameStart);
        entry.size = size;
        // Lines starting with 'd' or 'l' are not files.
        entry.isFile = line.startsWith('-');
        return true;
    }
    return false;
}

bool vlFtpListing::parseDosLine(const QByteArray &line, vlFtpEntry &entry)
{
    // "01-31-24  10:15AM       <DIR>          name" or "... 1234 name".
    const QList<Token> t = tokens(line, 3);
    if (t.size() < 3)
        return false;
    qsizetype nameStart = t[2].end;
    // All padding blanks are skipped here, since the DOS form aligns its columns.
    while (nameStart < line.size() && isBlank(line[nameStart]))
        ++nameStart;
    if (nameStart >= line.size())
        return false;
    const QByteArray third = line.mid(t[2].begin, t[2].end - t[2].begin);
    entry.name = line.mid(nameStart);
    if (third.compare("<DIR>", Qt::CaseInsensitive) == 0) {
        entry.isFile = false;
        return true;
    }
    entry.size = toSize(third);
    // A third token that is neither <DIR> nor a number rejects the line.
    entry.isFile = entry.size >= 0;
    return entry.isFile;
}

QList<vlFtpEntry> vlFtpListing::parseList(const QByteArray &text)
{
    QList<vlFtpEntry> out;
    for (const QByteArray &line : lines(text)) {
        vlFtpEntry e;
        // line[0] exists because lines() drops empty lines.
        const char c = line[0];
        const bool ok = (c >= '0' && c <= '9') ? parseDosLine(line, e) : parseUnixLine(line, e);
        if (ok)
            out.append(e);
    }
    return out;
}
