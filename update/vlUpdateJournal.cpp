#include "update/vlUpdateJournal.h"

#include "update/vlFileSync.h"
#include "update/vlUpdateName.h"

#include <QFile>
#include <QSet>

namespace {

const QByteArray header = "velmora-update 1";
const char *const stageWords[] = {"fetching", "swapping", "committed"};
// A journal names the files of one listing; anything much bigger is not ours.
constexpr qint64 maxJournalBytes = 64 * 1024 * 1024;

} // namespace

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
    QByteArray out = header + '\n' + stageWords[stage] + '\n';
    for (const Entry &e : entries)
        out += (e.hadOld ? "old " : "new ") + e.name.toUtf8() + '\n';
    return out;
}

bool vlUpdateJournal::parse(const QByteArray &text, Stage *stage, QList<Entry> *entries)
{
    if (!text.endsWith('\n'))
        return false;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the last line feed
    if (lines.size() < 2 || lines[0] != header)
        return false;
    int found = -1;
    for (int s = Fetching; s <= Committed; ++s)
        if (lines[1] == stageWords[s])
            found = s;
    if (found < 0)
        return false;
    QList<Entry> out;
    QSet<QString> seen;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (!line.startsWith("old ") && !line.startsWith("new "))
            return false;
        const QByteArray raw = line.mid(4);
        const QString name = QString::fromUtf8(raw);
        // The bytes must be the UTF-8 of a name we could have written.
        if (name.toUtf8() != raw || !vlUpdateName::refusal(raw, name).isEmpty() || seen.contains(name))
            return false;
        seen.insert(name);
        out.append({name, line.startsWith("old ")});
    }
    *stage = Stage(found);
    *entries = out;
    return true;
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
    const QByteArray text = f.read(maxJournalBytes + 1);
    if (text.size() > maxJournalBytes || !parse(text, stage, entries)) {
        *why = QStringLiteral("not a journal of an update");
        return false;
    }
    return true;
}

bool vlUpdateJournal::remove() const
{
    QFile::remove(m_path + QStringLiteral(".new"));
    return !QFile::exists(m_path) || QFile::remove(m_path);
}
