#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

class vlCavas;
class vlFileList;
class vlFileNode;

// Small pieces shared by the editor's tests: photo files made here, a photo
// list holding them, and an editor opened on one of them.
namespace vlEditorTestKit {

// A JPEG of one flat colour with an EXIF block (camera "Velmora Cam", the
// date "2012:07:10 10:20:30"), padded with APP15 segments to exactly `size`
// bytes when `size` is above its own size.
QByteArray flatJpeg(int width, int height, const QColor &color = QColor(128, 128, 128), qint64 size = 0);

// Writes the bytes under the current working directory; the absolute path.
QString writePhoto(const QString &name, const QByteArray &bytes);

// Adds the file to the list and returns its photo.
vlFileNode *addPhoto(vlFileList *list, const QString &path);

// Shows the editor and waits until its photo is installed (or found unusable).
bool openAndWait(vlCavas *editor);

// Whether the first quantisation table of a JPEG is all ones (quality 100).
bool fullQuality(const QByteArray &jpeg);

// Rows of `image` holding pixels close to `color` fall into bands separated by
// rows without; the number of such bands.
int colorBands(const QImage &image, const QColor &color, int tolerance = 60);

// How many pixels of `image` are close to `color`.
int colorCount(const QImage &image, const QColor &color, int tolerance = 60);

} // namespace vlEditorTestKit
