#include "app/vlIniParser.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>

#include <sys/stat.h>
#include <time.h>

namespace {

struct IniLines
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool endsWithEol = true;
};

IniLines readLines(const QString &path)
{
    IniLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QLatin1String("\r\n")))
        result.eol = QStringLiteral("\r\n");
    result.endsWithEol = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.lines = text.split(QLatin1Char('\n'));
    if (result.endsWithEol && !result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    return result;
}

// What tells one state of a file from another: a write in place changes
// the change time, a replacement (how this class writes) the inode.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified {};
    timespec changed {};

    bool operator==(const FileState &o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct CachedLines
{
    FileState state;
    IniLines lines;
};

// Settings are read many times a photo during an upload (addresses, the
// site's text encoding): the lines of a file are kept while it is unchanged,
// so a read costs a stat instead of opening and splitting the file.
QMutex g_cacheLock;
QHash<QString, CachedLines> g_cache;

IniLines loadLines(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const QMutexLocker lock(&g_cacheLock);
        g_cache.remove(path);
        return readLines(path);
    }
    const FileState now {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    // File times move in clock ticks: a file written within the last moments
    // could be written again without its time showing it, so it is read afresh.
    timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    if (clock.tv_sec - st.st_mtim.tv_sec < 2)
        return readLines(path);
    {
        const QMutexLocker lock(&g_cacheLock);
        const auto it = g_cache.constFind(path);
        if (it != g_cache.constEnd() && it->state == now)
            return it->lines;
    }
    IniLines lines = readLines(path);
    const QMutexLocker lock(&g_cacheLock);
    g_cache.insert(path, {now, lines});
    return lines;
}

void forget(const QString &path)
{
    const QMutexLocker lock(&g_cacheLock);
    g_cache.remove(path);
}

// The section name of a header line such as "[user.info]", or a null string.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    return t.mid(1, close - 1).trimmed();
}

// Splits "key=value"; false for comments and lines without "=".
bool splitKeyValue(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// The leading decimal integer of a text as C's atoi reads it; 0 when there is none.
qint64 leadingInteger(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'); ++i) {
        if (n < (qint64(1) << 40))
            n = n * 10 + (s.at(i).unicode() - '0');
    }
    return negative ? -n : n;
}

} // namespace

vlIniParser::vlIniParser(const QString &path)
    : m_path(path.isNull() ? QString(QLatin1String("")) : path)
{
}

vlIniParser::~vlIniParser() = default;

bool vlIniParser::lookup(const QString &section, const QString &key, QString *value) const
{
    const IniLines ini = loadLines(m_path);
    bool inSection = false;
    for (const QString &line : ini.lines) {
        const QString header = sectionOf(line);
        if (!header.isNull()) {
            // Only the first section of a name counts, as with the Windows functions.
            if (inSection)
                return false;
            inSection = sameName(header, section);
            continue;
        }
        QString k;
        if (inSection && splitKeyValue(line, &k, value) && sameName(k, key))
            return true;
    }
    return false;
}

QString vlIniParser::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString def = defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue;
    if (section.isNull() || key.isNull())
        return def;
    QString value;
    return lookup(section, key, &value) ? value : def;
}

int vlIniParser::readString(const QString &section, const QString &key, QString &dest, int capacity,
                            const QString &defaultValue) const
{
    dest.clear();
    if (capacity <= 0)
        return 0;
    const QString value = readString(section, key, defaultValue);
    dest = value.left(capacity - 1);
    return int(dest.size());
}

bool vlIniParser::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    QString value;
    readString(section, key, value, 64, QString());
    if (value.isEmpty())
        return defaultValue;
    if (sameName(value, QLatin1String("true")) || sameName(value, QLatin1String("yes")))
        return true;
    return leadingInteger(value) != 0;
}

bool vlIniParser::writeString(const QString &section, const QString &key, const QString &value)
{
    if (section.isNull() || key.isNull() || m_path.isEmpty())
        return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)
        || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty())
        return false;
    // Names are read back trimmed, and a key line starting with "[" or ";"
    // reads as a section header or a comment: such a name could never be found
    // again, and "[" + a value holding "]" would even add a section.
    if (section != section.trimmed() || key != key.trimmed() || key.startsWith(QLatin1Char('['))
        || key.startsWith(QLatin1Char(';')))
        return false;

    IniLines ini = loadLines(m_path);
    const QString entry = key + QLatin1Char('=') + value;

    qsizetype sectionStart = -1; // index of the header line
    qsizetype insertAt = -1; // after the last non-blank line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString header = sectionOf(ini.lines.at(i));
        if (!header.isNull()) {
            if (sectionStart >= 0)
                break;
            if (sameName(header, section)) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k;
        if (splitKeyValue(ini.lines.at(i), &k, nullptr) && sameName(k, key)) {
            ini.lines[i] = k + QLatin1Char('=') + value;
            replaced = true;
            break;
        }
        if (!ini.lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (!replaced) {
        if (sectionStart >= 0) {
            ini.lines.insert(insertAt, entry);
        } else {
            ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            ini.lines.append(entry);
        }
    }

    QString text = ini.lines.join(ini.eol);
    if (!ini.lines.isEmpty())
        text += ini.eol;
    // Replace the file as a whole, so that a crash mid-write never leaves half a settings file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    const bool written = file.commit();
    forget(m_path);
    return written;
}

bool vlIniParser::writeInt(const QString &section, const QString &key, int value, int radix)
{
    QString text;
    switch (radix) {
    case 2: {
        quint64 bits = quint32(value);
        do {
            text.prepend(QLatin1Char((bits & 1) ? '1' : '0'));
            bits >>= 1;
        } while (bits != 0 && text.size() < 64);
        break;
    }
    case 8:
        text = QString::number(quint32(value), 8);
        break;
    case 16:
        text = QString::number(quint32(value), 16).toUpper();
        break;
    default:
        text = QString::number(value);
        break;
    }
    return writeString(section, key, text);
}

bool vlIniParser::writeBool(const QString &section, const QString &key, bool flag)
{
    return writeInt(section, key, flag ? 1 : 0, 10);
}
