#include "upload/vlDataLines.h"

#include <QFile>

std::optional<QStringList> vlDataLines::read(const QString &path)
{
    // Not in text mode: that would drop every carriage return, not only those
    // of the line breaks.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) {
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
        }
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

QByteArray vlDataLines::encode(const QString &text)
{
    if (text.contains(QLatin1Char('\n')))
        return {};
    return text.toUtf8() + (text.endsWith(QLatin1Char('\r')) ? "\r\n" : "\n");
}
