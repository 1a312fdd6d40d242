/*
 * Reads and writes the update journal as line-based text. format builds a header line, a stage
 * word, a count line, one line per entry and an end mark. parse accepts only text in exactly that
 * shape, so a cut or foreign file is refused whole. write hands the formatted bytes to an atomic
 * file write, read caps how much it loads before parsing, and remove also deletes the ".new"
 * scratch copy. fileHash and holdsPlaced let callers check that a file on disk is the very one an
 * entry describes, by size and hex SHA-256.
 */
#include "update/vlUpdateJournal.h"

#include "update/vlFileSync.h"
#include "update/vlUpdateName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QByteArray header = "velmora-update 2";
const QByteArray endMark = "end";
// Indexed by Stage, so the order here must match the enum: Fetching, Swapping, Committed.
const char *const stageWords[] = {"fetching", "swapping", "committed"};
// A journal names the files of one listing; anything much bigger is not ours.
constexpr qint64 maxJournalBytes = 64 * 1024 * 1024;
// Length of a hex SHA-256 digest: 32 bytes at two hex digits each.
constexpr qsizetype hashHexLength = 64;

bool isHexHash(const QByteArray &word)
{
    if (word.size() != hashHexLength)
        return false;
    // Only lowercase hex digits pass, which is what toHex in fileHash produces; an uppercase
    // digest is refused.
    for (const char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A count or size as the journal writes it: digits only, no sign, no leading zero.
bool readNumber(const QByteArray &word, qint64 *value)
{
    // At most 18 digits keeps the value below 10^18, so toLongLong cannot overflow a qint64; "0"
    // passes but "007" does not.
    if (word.isEmpty() || word.size() > 18 || (word.size() > 1 && word[0] == '0'))
        return false;
    for (const char c : word)
        if (c < '0' || c > '9')
            return false;
    *value = word.toLongLong();
    return true;
}

// "old|new <size> <hash|-> <name>"; the name is the rest of the line.
bool parseEntry(const QByteArray &line, bool fetching, vlUpdateJournal::Entry *entry)
{
    // Only the first three spaces split the line, so names may hold spaces: "new 5000 - my
    // file.png" gives a=3, b=8, c=10 and the name "my file.png".
    const qsizetype a = line.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
    const qsizetype c = b < 0 ? -1 : line.indexOf(' ', b + 1);
    if (c < 0)
        return false;
    const QByteArray kind = line.left(a);
    if (kind != "old" && kind != "new")
        return false;
    qint64 size = 0;
    if (!readNumber(line.mid(a + 1, b - a - 1), &size))
        return false;
    const QByteArray hash = line.mid(b + 1, c - b - 1);
    // While fetching the field must be exactly "-"; at later stages it must be a full digest, so a
    // stage and its entries cannot disagree.
    if (fetching ? hash != "-" : !isHexHash(hash))
        return false;
    const QByteArray raw = line.mid(c + 1);
    // refusal is the same check the plan applies to listed names, so a name read here holds no
    // separator, is not "." or "..", and carries no reserved suffix.
    const QString name = QString::fromUtf8(raw);
    // The bytes must be the UTF-8 of a name we could have written.
    if (name.toUtf8() != raw || !vlUpdateName::refusal(raw, name).isEmpty())
        return false;
    *entry = {name, kind == "old", size, fetching ? QByteArray() : hash};
    return true;
}

} // namespace

// With an empty folder the path is the bare journal name, relative to the working directory.
vlUpdateJournal::vlUpdateJournal(const QString &folder)
    : m_path(folder.isEmpty() ? vlUpdateName::journalName()
                              : folder + QLatin1Char('/') + vlUpdateName::journalName())
{
}

bool vlUpdateJournal::exists() const
{
    return QFile::exists(m_path);
}

QByteArray vlUpdateJournal::format(Stage stage, const QList<Entry> &entries)
{
    // The count is taken from entries.size(), and parse checks it against the number of entry
    // lines.
    QByteArray out
        = header + '\n' + stageWords[stage] + '\n' + QByteArray::number(entries.size()) + " entries\n";
    for (const Entry &e : entries)
        out += (e.hadOld ? "old " : "new ") + QByteArray::number(e.size) + ' '
            + (stage == Fetching ? QByteArray("-") : e.sha256) + ' ' + e.name.toUtf8() + '\n';
    return out + endMark + '\n';
}

bool vlUpdateJournal::parse(const QByteArray &text, Stage *stage, QList<Entry> *entries)
{
    // Without a final line feed the file was cut mid-line, even if its last bytes read "end".
    if (!text.endsWith('\n'))
        return false;
    QList<QByteArray> lines = text.split('\n');
    // split leaves an empty element after the final line feed; dropping it leaves the written
    // lines, at least four: header, stage, count and end.
    lines.removeLast(); // after the last line feed
    if (lines.size() < 4 || lines[0] != header || lines.last() != endMark)
        return false;
    int found = -1;
    for (int s = Fetching; s <= Committed; ++s)
        if (lines[1] == stageWords[s])
            found = s;
    qint64 count = -1;
    // chopped(8) strips " entries"; the count must equal the lines minus the four fixed ones, so 6
    // lines mean 2 entries.
    if (found < 0 || !lines[2].endsWith(" entries") || !readNumber(lines[2].chopped(8), &count)
        || count != lines.size() - 4)
        return false;
    QList<Entry> out;
    QSet<QString> seen;
    for (qsizetype i = 3; i < lines.size() - 1; ++i) {
        Entry e;
        // A name listed twice makes the whole journal unreadable; it does not keep the first
        // entry.
        if (!parseEntry(lines[i], found == Fetching, &e) || seen.contains(e.name))
            return false;
        seen.insert(e.name);
        out.append(e);
    }
    *stage = Stage(found);
    *entries = out;
    return true;
}

QByteArray vlUpdateJournal::fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the open file to its end; a read error gives an empty result, as a failed open
    // does.
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

bool vlUpdateJournal::holdsPlaced(const QString &path, const Entry &entry)
{
    const QFileInfo f(path);
    // An empty sha256, as in a fetching entry, never matches. The size is compared first, so a
    // file of the wrong size is not hashed.
    return f.isFile() && !f.isSymLink() && f.size() == entry.size && !entry.sha256.isEmpty()
        && fileHash(path) == entry.sha256;
}

bool vlUpdateJournal::write(Stage stage, const QList<Entry> &entries, QString *why) const
{
    return vlFileSync::writeAtomically(m_path, format(stage, entries), why);
}

bool vlUpdateJournal::read(Stage *stage, QList<Entry> *entries, QString *why) const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    // Reading one byte past the limit tells an oversized file from one exactly at the limit
    // without loading all of it.
    const QByteArray text = f.read(maxJournalBytes + 1);
    if (text.size() > maxJournalBytes || !parse(text, stage, entries)) {
        *why = QStringLiteral("not a journal of an update");
        return false;
    }
    return true;
}

bool vlUpdateJournal::remove() const
{
    // The scratch copy's removal result is ignored; only the journal's removal decides the result,
    // and a journal already gone counts as removed.
    QFile::remove(m_path + QStringLiteral(".new"));
    return !QFile::exists(m_path) || QFile::remove(m_path);
}
