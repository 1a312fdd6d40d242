/*
 * Keeps the upload history as records in memory. load() replaces the records and the set of
 * uploaded paths with what the file holds, append() only grows the list, and save() writes the
 * whole list back, so appended records reach the disk only through save().
 */
#include "upload/vlUploadLog.h"

#include "upload/vlDataLines.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A field that itself contains "||" splits into more than five pieces, so load() drops that line.
const QLatin1String separator("||");

} // namespace

vlUploadLog::vlUploadLog(const QString &path)
    : m_path(path)
{
}

bool vlUploadLog::load()
{
    // Both are emptied first: an unreadable file leaves an empty log, not the previous contents.
    m_records.clear();
    m_uploadedPaths.clear();
    const std::optional<QStringList> lines = vlDataLines::read(m_path);
    if (!lines)
        return false;
    for (const QString &line : *lines) {
        const QStringList pieces = line.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        // Empty fields still count: "1||a||||b||c" gives five pieces, with an empty path.
        if (pieces.size() != 5)
            continue;
        vlUploadLogRecord record;
        record.ok = pieces.at(0) == QLatin1String("1");
        record.user = pieces.at(1);
        record.path = pieces.at(2);
        record.album = pieces.at(3);
        record.date = pieces.at(4);
        if (record.ok)
            m_uploadedPaths.insert(record.path);
        m_records.append(record);
    }
    // The oldest records go first: 5200 lines keep records 201 to 5200.
    if (m_records.size() > maxRecords)
        m_records.remove(0, m_records.size() - maxRecords);
    return true;
}

bool vlUploadLog::save() const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (const vlUploadLogRecord &r : m_records) {
        // A line feed inside a field would split the record and could forge
        // others: such a record is not written (encode() gives nothing).
        text += vlDataLines::encode((r.ok ? QStringLiteral("1") : QStringLiteral("0")) + separator + r.user
                                    + separator + r.path + separator + r.album + separator + r.date);
    }
    // Returning before commit() lets QSaveFile discard its temporary file, so the existing file
    // stays as it was.
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

void vlUploadLog::append(bool ok, const QString &user, const QString &photoPath, const QString &album,
                         const QDate &day)
{
    m_records.append({ok, user, photoPath, album, day.toString(QStringLiteral("yyyy.MM.dd"))});
}
