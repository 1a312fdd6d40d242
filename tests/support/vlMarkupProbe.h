#pragma once

#include <QString>

class QLabel;

// Checks that text taken from a file, a file name or the site is shown as it
// is. The probe is markup that a label reading rich text turns into a large
// picture (and tries to load it from the disk); shown as plain text it is one
// short line of characters.
class vlMarkupProbe
{
public:
    // Fits in a file name: no "/".
    static QString text() { return QStringLiteral("<img src=probe.png width=300 height=300>"); }
    // The label shows its text literally: not read as markup, and no taller
    // than a few lines.
    static bool shownLiterally(const QLabel *label);
};
