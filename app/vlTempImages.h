#pragma once

#include <QString>

// The folder "TempImages" in the working directory, which holds re-encoded and
// edited copies of photos. It is emptied of JPEG files at every start and exit.
class vlTempImages
{
public:
    static QString folderName() { return QStringLiteral("TempImages"); }

    // Creates the folder when needed and deletes its *.jpg / *.jpeg files (any
    // letter case). Other files and sub-folders stay. Returns the number deleted.
    static int cleanUp();
};
