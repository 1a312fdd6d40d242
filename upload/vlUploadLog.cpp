#include "upload/vlUploadLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QLatin1String separator("||");

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

vlUploadLog::vlUploadLog(const QString &path)
    : m_path(path)
{
}

bool vlUploadLog::load()
{
    m_records.clear();
    m_uploadedPaths.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        const QStringList pieces = line.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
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
    if (m_records.size() > maxRecords)
        m_records.remove(0, m_records.size() - maxRecords);
    return true;
}

bool vlUploadLog::save() const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text;
    for (const vlUploadLogRecord &r : m_records) {
        // A line break inside a field would split the record and could forge others.
        if (hasLineBreak(r.user) || hasLineBreak(r.path) || hasLineBreak(r.album) || hasLineBreak(r.date))
            continue;
        const QString line = (r.ok ? QStringLiteral("1") : QStringLiteral("0")) + separator + r.user
            + separator + r.path + separator + r.album + separator + r.date + QLatin1Char('\n');
        text += line.toUtf8();
    }
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

void vlUploadLog::append(bool ok, const QString &user, const QString &photoPath, const QString &album,
                         const QDate &day)
{
    m_records.append({ok, user, photoPath, album, day.toString(QStringLiteral("yyyy.MM.dd"))});
}
