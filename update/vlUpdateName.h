#pragma once

#include <QByteArray>
#include <QString>

// File names as an update server lists them. A name is only ever used as a
// plain file name inside the target folder; anything that could point
// elsewhere is refused.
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
};
