#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The small file in an update's target folder that says how far the update
// came, so that a start after a crash can finish or undo it. Written whole
// and synced before the step it announces (never seen half-written).
//
//     velmora-update 1
//     swapping
//     old a.png      a.png had an old file, set aside as "a.png.tmp" while swapping
//     new b.png      b.png is new to the folder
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
    // cannot point outside the folder.
    static bool parse(const QByteArray &text, Stage *stage, QList<Entry> *entries);

private:
    QString m_path;
};
