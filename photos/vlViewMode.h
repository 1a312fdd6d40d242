#pragma once

#include <QSize>

// How a photo list shows its photos. The values are the ones the window's
// view commands have always used.
enum class vlViewMode { List = 1, SmallIcons = 2, BigIcons = 3 };

// The size of one photo's item in a view mode: the list's grid cell and the
// box its item widget paints in. Invalid for a value outside the enumeration.
constexpr QSize vlItemSize(vlViewMode mode)
{
    switch (mode) {
    case vlViewMode::List:
        return QSize(300, 25);
    case vlViewMode::SmallIcons:
        return QSize(130, 150);
    case vlViewMode::BigIcons:
        return QSize(220, 260);
    }
    return QSize();
}

constexpr bool vlIsIconMode(vlViewMode mode)
{
    return mode == vlViewMode::SmallIcons || mode == vlViewMode::BigIcons;
}
