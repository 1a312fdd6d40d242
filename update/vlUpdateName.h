#pragma once

#include <QByteArray>
#include <QString>

// File names as an update server lists them. A name is only ever used as a
// plain file name inside the target folder; anything that could point
// elsewhere, or be taken for one of the update's own files, is refused.
class vlUpdateName
{
public:
    // The readable form of listed bytes: UTF-8 when they are valid UTF-8,
    // otherwise GB18030 (servers on Chinese systems list in their code page).
    static QString decode(const QByteArray &raw);

    // Empty when the name may be saved; otherwise why it may not.
    static QString refusal(const QByteArray &raw, const QString &decoded);

    // The suffix of a file still being fetched.
    static QString partSuffix() { return QStringLiteral(".newVersion"); }
    // The suffix an old file carries while the new files are put in place.
    static QString asideSuffix() { return QStringLiteral(".tmp"); }
    // The update's own record of how far putting files in place has come
    // (and, with a suffix, its next version while that is written).
    static QString journalName() { return QStringLiteral(".velmora-update"); }
};
