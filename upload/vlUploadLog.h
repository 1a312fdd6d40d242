#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

// One photo that finished an upload run, successfully or not.
struct vlUploadLogRecord
{
    bool ok = false;
    QString user; // the member's e-mail address
    QString path; // the file the photo was first added from
    QString album; // the album chosen at the time
    QString date; // "yyyy.MM.dd"
};

// The upload history "data/log.dat": one line per record, the five fields joined
// by "||", the flag written as "1" or "0". Read when the main window is made,
// grown in memory during uploads and written back whole, atomically, so that an
// interrupted save leaves the previous file intact.
class vlUploadLog
{
public:
    static QString defaultPath() { return QStringLiteral("data/log.dat"); }
    static constexpr int maxRecords = 5000;

    explicit vlUploadLog(const QString &path = defaultPath());

    // Reads the file: lines without exactly five pieces are dropped, at most the
    // newest 5000 records are kept, and the paths of successful records become
    // uploadedPaths() (also those of dropped old records). False when unreadable.
    bool load();
    // Replaces the file with the records in memory. False when it cannot be written.
    bool save() const;

    void append(bool ok, const QString &user, const QString &photoPath, const QString &album,
                const QDate &day = QDate::currentDate());

    const QList<vlUploadLogRecord> &records() const { return m_records; }
    const QSet<QString> &uploadedPaths() const { return m_uploadedPaths; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QList<vlUploadLogRecord> m_records;
    QSet<QString> m_uploadedPaths;
};
