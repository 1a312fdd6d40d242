#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// What the harnesses share: a property check that stops the run like a crash
// (libFuzzer then keeps the input), and a scratch folder for parsers that read
// files rather than memory.
namespace vlFuzz {

inline void check(bool ok, const char *what)
{
    if (ok)
        return;
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// One folder for the whole run, removed at exit; under $TMPDIR.
inline const QString &scratchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

// Writes bytes to a file of that name in the scratch folder, replacing it.
inline QString writeFile(const QString &name, QByteArrayView bytes)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file can be written");
    check(file.write(bytes.data(), bytes.size()) == bytes.size(), "scratch file is written whole");
    return path;
}

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace vlFuzz
