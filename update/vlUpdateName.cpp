#include "update/vlUpdateName.h"

#include <QStringDecoder>
#include <QTextCodec>

QString vlUpdateName::decode(const QByteArray &raw)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString s = utf8(raw);
    if (!utf8.hasError())
        return s;
    if (QTextCodec *gb = QTextCodec::codecForName("GB18030"))
        return gb->toUnicode(raw);
    return s;
}

QString vlUpdateName::refusal(const QByteArray &raw, const QString &decoded)
{
    if (raw.isEmpty() || decoded.isEmpty())
        return QStringLiteral("empty name");
    for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f)
            return QStringLiteral("control character");
        if (c == '/' || c == '\\')
            return QStringLiteral("folder separator");
    }
    if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
        return QStringLiteral("folder reference");
    for (const QChar ch : decoded) {
        if (ch.category() == QChar::Other_Control || ch == QChar::ReplacementCharacter)
            return QStringLiteral("undecodable or control character");
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\'))
            return QStringLiteral("folder separator");
    }
    // A listed part or set-aside name would be taken for one of ours (a part,
    // in the program's own folder, is installed as the program at the next
    // start), and the journal steers what a later start does to the folder.
    if (decoded.endsWith(partSuffix(), Qt::CaseInsensitive)
        || decoded.endsWith(asideSuffix(), Qt::CaseInsensitive))
        return QStringLiteral("reserved suffix");
    if (decoded.startsWith(journalName(), Qt::CaseInsensitive))
        return QStringLiteral("reserved name");
    // Room for the part suffix within the file system's name limit.
    if (decoded.toUtf8().size() + partSuffix().size() > 255)
        return QStringLiteral("too long");
    return {};
}
