#pragma once

#include <QFile>
#include <QMutex>

// "error.txt" in the working directory. Every start appends a dated block, so
// that each run of the program leaves a mark; the file stays open until exit.
// A file above 10,000,000 bytes is started afresh.
class vlErrorLog
{
public:
    static constexpr qint64 maxSize = 10000000;

    // The one log, opened and marked on the first call.
    static vlErrorLog &instance();

    // Writes a line (CR LF appended); nothing when the file could not be opened.
    void writeLine(const QString &line);
    bool isOpen() const { return m_file.isOpen(); }

    // Opens the file and writes the start block. The program uses only instance();
    // tests make their own to play several starts in one process.
    explicit vlErrorLog(const QString &path = QStringLiteral("error.txt"));
    ~vlErrorLog();
    vlErrorLog(const vlErrorLog &) = delete;
    vlErrorLog &operator=(const vlErrorLog &) = delete;

private:
    void writeRaw(const QByteArray &bytes);

    QFile m_file;
    QMutex m_lock;
};
