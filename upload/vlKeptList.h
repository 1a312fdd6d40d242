#pragma once

#include <QSet>
#include <QString>

class vlFileList;

// Writes the photos of the list that are not uploaded into the list kept for
// the next start (data/nextload.dat), or removes it when none is left. An
// edited photo is written as its edited copy and its original.
class vlKeptList
{
public:
    static void save(const vlFileList *list);
    // Adds the kept photos to the list, edited ones as their edited copy; a
    // copy that is gone brings back the original, with a line in the error log.
    static void load(vlFileList *list);
    // The edited copies the kept list names (absolute paths): the temporary
    // folder's clearing spares them.
    static QSet<QString> editedCopies();
};
