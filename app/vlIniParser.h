#pragma once

#include <QString>

// The settings file of the program: an INI file read and written the way the
// private-profile functions of Windows do it. Section and key names are matched
// without regard to letter case, every other line of the file (other sections,
// keys, comments, blank lines) stays where it was on a write, values are stored
// raw, and the first write creates the file. Every call sees the file as it is
// now (the lines are kept only while its identity, size and times stay the
// same), so an object is cheap to make on the stack for a few accesses.
class vlIniParser
{
public:
    // The program's settings file, relative to the working directory.
    static QString systemIniPath() { return QStringLiteral("system.ini"); }

    explicit vlIniParser(const QString &path = QString());
    virtual ~vlIniParser();

    QString path() const { return m_path; }

    // A value holding a line break is refused (false, nothing written), so a
    // typed value can never add sections or keys to the file; so are names that
    // could not be read back (white space around them, a key starting with "["
    // or ";").
    bool writeString(const QString &section, const QString &key, const QString &value);
    // radix 2: binary digits (at most 64), 8: octal, 16: upper-case hex, else signed decimal.
    bool writeInt(const QString &section, const QString &key, int value, int radix = 10);
    bool writeBool(const QString &section, const QString &key, bool flag);

    // The whole value, or the default when the key is absent (or section/key is null).
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Reads into a buffer of `capacity` characters including the terminating zero
    // of the original fixed buffers: at most capacity - 1 characters are kept.
    // Returns the number of characters stored in `dest`.
    int readString(const QString &section, const QString &key, QString &dest, int capacity,
                   const QString &defaultValue = QString()) const;
    // Empty: the default; "true"/"yes" in any case: true; otherwise the decimal
    // integer at the start of the value is non-zero.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

private:
    bool lookup(const QString &section, const QString &key, QString *value) const;

    QString m_path;
};
