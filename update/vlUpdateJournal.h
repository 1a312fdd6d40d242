#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The small file in an update's target folder that says how far the update
// came, so that a start after a crash can finish or undo it. Written whole
// and synced before the step it announces (never seen half-written).
//
//     velmora-update 2
//     swapping
//     2 entries
//     old 2000 <sha-256> a.png    a.png had an old file, set aside as "a.png.tmp" while swapping
//     new 5000 <sha-256> b.png    b.png is new to the folder
//     end
//
// Each entry carries the size and SHA-256 of the file the update puts under
// that name ("-" while fetching: the parts are not whole yet), so that a
// recovery removes only files it placed. The count and the end mark make a
// journal cut anywhere read as no journal at all.
class vlUpdateJournal
{
public:
    enum Stage {
        Fetching, // parts are being written; nothing in place has changed
        Swapping, // every part is whole; files are being put in place
        Committed, // every new file is in place; set-aside old files may go
    };
    struct Entry
    {
        QString name;
        bool hadOld = false;
        qint64 size = 0; // the listed size while fetching, then the placed file's
        QByteArray sha256; // hex, of the placed file; empty while fetching
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit vlUpdateJournal(const QString &folder); // "" is the working directory

    QString path() const { return m_path; }
    bool exists() const;
    bool write(Stage stage, const QList<Entry> &entries, QString *why) const;
    // False, with the reason, when there is none or it does not read as a
    // journal of ours (then nothing it names may be trusted).
    bool read(Stage *stage, QList<Entry> *entries, QString *why) const;
    bool remove() const; // also its scratch copy

    static QByteArray format(Stage stage, const QList<Entry> &entries);
    // Every name must pass the listing's name check, so a forged journal
    // cannot point outside the folder; every entry past fetching must carry
    // a hash; the count and the end mark must be there and agree.
    static bool parse(const QByteArray &text, Stage *stage, QList<Entry> *entries);

    // The hex SHA-256 of a plain file's contents; empty when it cannot be read.
    static QByteArray fileHash(const QString &path);
    // Whether `path` is a plain file (not a link) with the entry's size and hash.
    static bool holdsPlaced(const QString &path, const Entry &entry);

private:
    QString m_path;
};
