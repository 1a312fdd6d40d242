#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The upload journal's newest steps, in a file of records beside its
// database until the database takes them in. A step costs one write to the
// system here; a transaction of the database costs several pages of its
// write-ahead log, and a run makes four a photo. Written records are in the
// system's hands, so a crash or kill of the program loses none (the same
// promise as the database's log); the journal has them synced (vlStepLogSyncer)
// before a registration that needs them leaves. A record that cannot be read
// ends the readable part: it and anything after it are moved aside to a file
// of their own, never simply cut. A record of a kind this program does not
// know comes from a newer program: the log is then not opened at all.
class vlStepLog
{
public:
    struct Record
    {
        enum Kind : quint8 { Step = 1, Upload = 2 };
        Kind kind = Step;
        qint64 seq = 0; // one counter for steps and uploads, above the database's
        qint64 run = 0;
        qint32 step = 0;
        QString source;
        QString path;
        QString pathAlbumId;
        QString md5;
        QString photoName;
        qint32 width = 0;
        qint32 height = 0;
        qint64 bytes = 0;
        qint64 photoId = -1;
        QString cause;
        QString at;
        QString contentHash;
        QString albumName; // of an upload
    };

    // Opens (or makes) the file for appending; the reason when it cannot. An
    // unreadable end is moved aside first (movedAside() says where).
    QString open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    int handle() const { return m_file.handle(); }
    // Where an unreadable end found at opening went; empty when none was.
    QString movedAside() const { return m_movedAside; }
    // True when the file at `path` holds a record kind this program does not
    // know (written by a newer program); it is then left as it is.
    static bool isNewer(const QString &path);

    // Every whole record in the file, oldest first.
    QList<Record> readAll() const;
    // Kept in memory until written.
    void add(const Record &record);
    bool hasUnwritten() const { return !m_unwritten.isEmpty(); }
    // Records in the file (written since it was last emptied).
    int written() const { return m_written; }
    // Writes what was added; the reason when it could not be written whole.
    // What a failed write left of a record is cut off before the next try.
    QString write();
    // Empties the file once the database holds its records.
    QString clear();

private:
    enum class Parsed { Ok, Unreadable, Newer };
    // `whole`: the bytes of the whole records read; `stop`: why reading ended early.
    static QList<Record> read(const QString &path, qint64 *whole, Parsed *stop);

    QFile m_file;
    QString m_movedAside;
    qint64 m_good = 0; // bytes of whole records in the file
    QByteArray m_unwritten;
    int m_unwrittenCount = 0;
    int m_written = 0;
};
