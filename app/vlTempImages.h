#pragma once

#include <QSet>
#include <QString>

// The folder "TempImages" in the working directory, which holds re-encoded and
// edited copies of photos. It is emptied of JPEG files at every start and exit,
// except the edited copies of photos kept for the next start.
class vlTempImages
{
public:
    static QString folderName() { return QStringLiteral("TempImages"); }

    // Creates the folder when needed and deletes its *.jpg / *.jpeg files (any
    // letter case) but those in `spare` (absolute paths). Other files and
    // sub-folders stay. Returns the number deleted.
    static int cleanUp(const QSet<QString> &spare = {});
};
