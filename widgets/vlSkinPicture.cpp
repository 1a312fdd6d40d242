/*
 * Turns a skin picture's name into the file to load. It tries the language folders first and then
 * the name's own folder, and in each it tries the @2x drawing before the plain one when the ratio
 * is above 1. The language is a process-wide value set through setLanguage(). pixmap() and image()
 * load the chosen file and tag it with ratio 1 or 2. paintFocusFrame() is a separate drawing
 * helper.
 */
#include "widgets/vlSkinPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

namespace {

QString &currentLanguage()
{
    // A function-local static, so it exists on first use. It stays empty until setLanguage() is
    // called.
    static QString language;
    return language;
}

// The folders a language's pictures may sit in: "zh_CN", then "zh".
QStringList languageFolders()
{
    const QString &language = currentLanguage();
    QStringList folders;
    if (language.isEmpty())
        return folders;
    folders << language;
    // Cuts at the first "_" or "-". For "zh_CN" the cut is 2, which adds "zh". A tag with no
    // separator, such as "de", gives only itself.
    const qsizetype cut = language.indexOf(QRegularExpression(QStringLiteral("[_-]")));
    if (cut > 0)
        folders << language.left(cut);
    return folders;
}

// A name without suffix is read as QImageReader reads it: the first image
// format whose suffix makes an existing file.
QString suffixOf(const QString &name, const QString &base)
{
    // Looks only at the part after the last slash, so a dot in a folder name is never taken for a
    // suffix. "ok.png" gives ".png".
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return base.mid(dot);
    // When the suffixless name is itself a file, the suffix is empty and the variants are tried on
    // the bare stem.
    if (QFileInfo::exists(name))
        return QString();
    // Formats are tried in the order the reader lists them, and the first existing file wins.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats) {
        const QString suffix = QLatin1Char('.') + QString::fromLatin1(format);
        if (QFileInfo::exists(name + suffix))
            return suffix;
    }
    return QString();
}

} // namespace

void vlSkinPicture::setLanguage(const QString &language)
{
    currentLanguage() = language;
}

QString vlSkinPicture::language()
{
    return currentLanguage();
}

QString vlSkinPicture::file(const QString &name, qreal ratio, qreal *fileRatio)
{
    // Set before any return, so the caller never sees a value left over from before.
    if (fileRatio)
        *fileRatio = 1;
    if (name.isEmpty())
        return name;
    // With no slash, `slash` is -1, so the folder is empty and the base is the whole name.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    const QString base = name.mid(slash + 1);
    const QString suffix = suffixOf(name, base);
    // ".png" on "ok.png" leaves "ok". An empty suffix removes nothing.
    const QString stem = base.left(base.size() - (base.endsWith(suffix) ? suffix.size() : 0));

    // The language's words matter more than the sharpness: a 1x drawing in
    // the language goes before an English 2x one.
    QStringList folders = languageFolders();
    // The empty entry stands for the name's own folder and is tried last.
    folders << QString();
    for (const QString &language : std::as_const(folders)) {
        const QString at = language.isEmpty() ? folder : folder + language + QLatin1Char('/');
        if (ratio > 1) {
            const QString sharp = at + stem + QStringLiteral("@2x") + suffix;
            if (QFileInfo::exists(sharp)) {
                if (fileRatio)
                    *fileRatio = 2;
                return sharp;
            }
        }
        const QString plain = at + stem + suffix;
        // In the name's own folder the plain file is the name itself, which is returned at the end
        // without a check.
        if (!language.isEmpty() && QFileInfo::exists(plain))
            return plain;
    }
    // Returned even when no such file exists, in which case the loaded picture is null.
    return name;
}

QPixmap vlSkinPicture::pixmap(const QString &name, qreal ratio)
{
    qreal fileRatio = 1;
    QPixmap picture(file(name, ratio, &fileRatio));
    // With ratio 2, a 50x40 file has a device-independent size of 25x20.
    if (!picture.isNull())
        picture.setDevicePixelRatio(fileRatio);
    return picture;
}

QImage vlSkinPicture::image(const QString &name, qreal ratio)
{
    qreal fileRatio = 1;
    QImage picture(file(name, ratio, &fileRatio));
    if (!picture.isNull())
        picture.setDevicePixelRatio(fileRatio);
    return picture;
}

void vlSkinPicture::paintFocusFrame(QPainter &painter, const QRect &rect)
{
    // Saving and restoring the painter leaves the caller's pen, brush and hints as they were.
    painter.save();
    // Antialiasing is off so the thin lines fall on whole pixels instead of blurring.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 60, 130), 2));
    // The 2-pixel dark line sits one pixel in from the edge, and the 1-pixel white line runs just
    // inside it.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    painter.restore();
}
