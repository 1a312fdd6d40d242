#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// The items of a HEIF file as one reading of its "meta" box gives them: item
// types, where each item's data lies, which properties each has, and which
// items each refers to. A file that a decoder might read differently is
// refused here with its reason (`refusal`): a second "meta" box, a box of
// the item description repeated, an item id given twice, an item referred to
// that is not there, or an item of a type the program does not decode.
class vlHeifItems
{
public:
    struct Extent
    {
        quint64 offset = 0;
        quint64 length = 0; // 0: to the end of its source
    };
    struct Item
    {
        quint32 type = 0;
        bool located = false;
        bool inIdat = false; // the data is in the "idat" box, not in the file
        QList<Extent> extents;
        QList<int> properties; // indexes into `properties`, 0-based
    };

    QString refusal; // empty when the file may go to the decoder
    bool hasMeta = false;
    quint32 primary = 0;
    QHash<quint32, Item> items;
    QList<quint32> propertyTypes;
    QList<QByteArrayView> propertyBodies;
    QByteArrayView idat;

    static vlHeifItems read(QByteArrayView file);

    // The bytes of an item's data, its extents joined; empty and `ok` false
    // when an extent lies outside its source.
    QByteArray data(QByteArrayView file, const Item &item, bool *ok) const;
    // The body of the item's first property of `type`; empty when it has none.
    QByteArrayView property(const Item &item, quint32 type, bool *found = nullptr) const;
};
