#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// A photo list's thumbnail of a file: the desktop's thumbnail cache
// (vlThumbnailCache) when it holds a current one, else decoded and then kept
// there, so the second look at a folder needs no decode and the file manager
// finds what the program made.
class vlThumbnailLoader
{
public:
    // Where a picture came from (for tests and the benchmark).
    enum class Origin { Cache, Decoded, Failed };

    // As decodeImage: the file fitted into box x box, upright; `size` receives
    // the file's stored pixel size (0 x 0 when it is not a readable picture) and
    // the camera texts what the file has (a missing tag leaves its output as
    // it was), from the file's header when the picture comes from the cache.
    // Any output may be null. A cancelled call keeps nothing in the cache.
    static QImage load(const QString &path, int box, QSize *size = nullptr, QString *make = nullptr,
                       QString *model = nullptr, QString *dateTime = nullptr,
                       const std::atomic_bool *cancel = nullptr, Origin *origin = nullptr);
};
