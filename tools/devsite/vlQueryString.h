#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The pairs of a raw query string in the order they came, decoded the way a
// servlet container decodes request parameters: "+" is a space, then %XX
// escapes, then UTF-8.
class vlQueryString
{
public:
    vlQueryString() = default;
    explicit vlQueryString(const QByteArray &raw);

    bool contains(const QString &key) const;
    // The first value of key; empty when absent.
    QString value(const QString &key) const;
    QStringList keys() const;
    const QList<QPair<QString, QString>> &items() const { return m_items; }

    static QString decode(QByteArray part);

private:
    QList<QPair<QString, QString>> m_items;
};
