#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The line form of the program's small data files (the upload log and the
// deferred list): UTF-8 text, one entry per line. Only a line feed ends a
// line, and a carriage return right before it belongs to that line break (a
// file written in CR LF form); any other carriage return is text, since a file
// name may hold one.
class vlDataLines
{
public:
    // Every line of the file, the last one also without a line break; nothing
    // when the file cannot be opened.
    static std::optional<QStringList> read(const QString &path);

    // One line as it is written: its text and a line break that reads back as
    // exactly that text (CR LF when the text ends with a carriage return of its
    // own). Empty when the text holds a line feed and cannot be one line.
    static QByteArray encode(const QString &text);
};
