#pragma once

#include <QString>
#include <QStringList>

// Gathers what the program leaves where a person or a log reader sees it: the
// debug output (qDebug, qWarning, ...) while the watch lives, the lines the
// error log gains meanwhile, and the texts a test adds (notices it answered).
// leaks() names every secret found in any of them, raw or percent-encoded.
// One watch at a time; the previous message handler still gets every message.
class vlSecretWatch
{
public:
    explicit vlSecretWatch(const QString &errorLogPath);
    ~vlSecretWatch();
    vlSecretWatch(const vlSecretWatch &) = delete;
    vlSecretWatch &operator=(const vlSecretWatch &) = delete;

    void addShown(const QString &text) { m_shown.append(text); }
    QStringList shown() const { return m_shown; }
    QStringList newErrorLines() const;
    QStringList debugLines() const { return m_debug; }

    // "where: line" for each place a secret shows up; empty when none does.
    QStringList leaks(const QStringList &secrets) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString m_logPath;
    qint64 m_logStart = 0;
    QStringList m_shown;
    QStringList m_debug;
    QtMessageHandler m_previous = nullptr;
};
