/*
 * Chains a static message handler in front of the one already installed. While a watch lives, each
 * Qt message is appended to its debug list and still passed on. The error log is read only from
 * the size it had at construction.
 */
#include "vlSecretWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// The handler is a bare function pointer, so these globals are how it finds the live watch and the
// handler it forwards to.
QtMessageHandler g_previous = nullptr;
QStringList *g_lines = nullptr;
} // namespace

vlSecretWatch::vlSecretWatch(const QString &errorLogPath)
    : m_logPath(errorLogPath)
    , m_logStart(QFileInfo(errorLogPath).size())
{
    g_lines = &m_debug;
    m_previous = qInstallMessageHandler(&vlSecretWatch::handler);
    g_previous = m_previous;
}

vlSecretWatch::~vlSecretWatch()
{
    qInstallMessageHandler(m_previous);
    g_lines = nullptr;
}

void vlSecretWatch::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_lines)
        g_lines->append(message);
    if (g_previous)
        g_previous(type, context, message);
}

QStringList vlSecretWatch::newErrorLines() const
{
    QFile f(m_logPath);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_logStart))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList vlSecretWatch::leaks(const QStringList &secrets) const
{
    QStringList found;
    const auto look = [&](const QString &where, const QStringList &lines) {
        for (const QString &line : lines) {
            for (const QString &secret : secrets) {
                // A secret inside a URL appears percent-encoded, with hex digits in either case,
                // so only that form is matched case-insensitively.
                const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
                if (line.contains(secret) || line.contains(encoded, Qt::CaseInsensitive))
                    found.append(where + QStringLiteral(": ") + line);
            }
        }
    };
    look(QStringLiteral("error log"), newErrorLines());
    look(QStringLiteral("debug output"), m_debug);
    look(QStringLiteral("shown"), m_shown);
    return found;
}
