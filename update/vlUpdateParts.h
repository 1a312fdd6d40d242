#pragma once

#include <QList>
#include <QString>

// The files an update fetches into a folder: each arrives as name + ".newVersion"
// and takes its plain name only when all have arrived whole. Parts that are
// not put in place are removed, so none is left to be taken for a finished
// file (the start-up installs a "velmora.newVersion" it finds).
class vlUpdateParts
{
public:
    struct Part
    {
        QString name; // plain file name
        qint64 size = 0; // the listed size
    };

    explicit vlUpdateParts(const QString &targetFolder);
    ~vlUpdateParts(); // removes every part still on disk

    QString partPath(const QString &name) const;
    QString finalPath(const QString &name) const;

    // Remembers a part that is being or has been written.
    void add(const Part &part);

    // Checks every part's size against its listing, then puts them in place in
    // name order, each with rename(2) over the old file, so that a reader sees
    // the old or the new file, never neither. False, with a reason, when
    // anything is wrong; the parts are then removed.
    bool putInPlace(QString *why);

    // Removes every part not yet put in place.
    void removeAll();

private:
    QString m_folder; // "" means the working directory
    QList<Part> m_parts;
};
