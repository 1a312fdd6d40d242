#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails, else
// ~/.cache/thumbnails), as file managers and image viewers keep it: a PNG per
// file in "normal" (at most 128 x 128) and "large" (at most 256 x 256), named
// by the MD5 of the file's URI, carrying that URI and the file's modification
// time (and size) in text chunks. A thumbnail counts only while those still
// match the file, so a changed photo is decoded again, and one the program
// decodes is there for the next look and for the file manager.
//
// Safe to use from several threads at once: every call works on its own files,
// and a thumbnail is written under a temporary name and renamed into place.
class vlThumbnailCache
{
public:
    // Failed: the record of a file no thumbnail could be made of, kept per
    // program and version ("fail/velmora-<version>"), as the standard asks.
    enum class Flavour { Normal, Large, Failed };
    // The longest side of a thumbnail of this flavour: 128 or 256 (1: a record).
    static int edge(Flavour flavour);

    // A file as the cache knows it, taken once (before it is decoded, so that
    // a change while it is decoded shows as a change next time).
    struct Source
    {
        QString path; // absolute
        QByteArray uri; // file:// URI, escaped
        qint64 mtime = -1; // seconds since 1970; -1 when the file cannot be read
        qint64 size = -1; // bytes
        bool usable() const { return mtime >= 0; }
    };

    // `root` empty: $XDG_CACHE_HOME/thumbnails (~/.cache/thumbnails without it),
    // read when the cache object is made.
    explicit vlThumbnailCache(const QString &root = QString());
    QString root() const { return m_root; }

    // The file as it stands now; not usable when it cannot be read (then the
    // cache is neither read nor written for it) or lies inside the cache.
    Source source(const QString &path) const;

    // The canonical URI of a local file: "file://" and the absolute path's
    // bytes with everything but letters, digits and !$&'()*+,-./:=@_~
    // percent-escaped (upper-case hex), as the desktop's file managers spell it.
    static QByteArray fileUri(const QString &absolutePath);
    // The file name of a URI's thumbnail: the MD5 of the URI in hex and ".png".
    static QString thumbnailName(const QByteArray &uri);
    QString thumbnailPath(const QByteArray &uri, Flavour flavour) const;

    // Whether a thumbnail with these text values stands for the file now:
    // Thumb::URI equals the URI, Thumb::MTime is there and equals the
    // modification time, and Thumb::Size, when it is there, equals the size.
    static bool isCurrent(const QString &thumbUri, const QString &thumbMTime, const QString &thumbSize,
                          const Source &source);

    // The smallest current thumbnail of the file that covers `minimum` in both
    // directions and has the width-to-height ratio of `upright` (the picture's
    // upright pixel size) to within a pixel; null when there is none. The
    // picture as stored (8-bit, upright), not scaled.
    QImage lookUp(const Source &source, const QSize &minimum, const QSize &upright) const;

    // Keeps `picture` (the file's picture upright, fitted into 256 x 256) as
    // its large thumbnail and, shrunk to fit 128 x 128, as its normal one.
    // `storedSize` is the file's own pixel size and `format` its image format
    // name, both kept as optional attributes. False when nothing was written.
    bool store(const Source &source, const QImage &picture, const QSize &storedSize,
               const QByteArray &format = QByteArray()) const;

    // Whether a current record says the file could not be decoded (it has
    // not changed since); and the record of such a decode.
    bool hasFailed(const Source &source) const;
    bool storeFailure(const Source &source) const;

private:
    bool write(const Source &source, Flavour flavour, const QImage &picture, const QSize &storedSize,
               const QByteArray &format) const;
    bool makeFolder(Flavour flavour) const;
    QString folderPath(Flavour flavour) const;

    QString m_root;
};
