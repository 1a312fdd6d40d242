/*
 * Splits a raw query into pairs in arrival order and decodes both halves. Lookups scan the list
 * and take the first match, so a repeated key keeps all its values in items() while value() sees
 * only the first.
 */
#include "tools/devsite/vlQueryString.h"

vlQueryString::vlQueryString(const QByteArray &raw)
{
    const QList<QByteArray> parts = raw.split('&');
    for (const QByteArray &part : parts) {
        // Empty pieces, as from "a=1&&b=2" or a trailing "&", add no pair.
        if (part.isEmpty())
            continue;
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; a piece with no "="
        // gets an empty value.
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            m_items.append({decode(part), QString()});
        else
            m_items.append({decode(part.left(eq)), decode(part.mid(eq + 1))});
    }
}

QString vlQueryString::decode(QByteArray part)
{
    // The plus becomes a space before percent decoding, so "%2B" still yields a literal plus.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

bool vlQueryString::contains(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first == key)
            return true;
    return false;
}

QString vlQueryString::value(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first == key)
            return item.second;
    return {};
}

QStringList vlQueryString::keys() const
{
    QStringList result;
    for (const auto &item : m_items)
        result.append(item.first);
    return result;
}
