#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

// Finds the file behind a skin picture's name (":/Resources/ok.png"): the
// picture drawn in the language of the loaded translation, which lives in a
// folder named for the language beside it (":/Resources/zh/ok.png"), and the
// drawing at twice the size for a screen whose device pixel ratio is above 1
// ("ok@2x.png", Qt's own naming). Either falls back to the name itself, so a
// picture without words or without a 2x drawing still shows.
class vlSkinPicture
{
public:
    // The language of the translation the program loaded, as the translation
    // names it ("zh_CN": the folder "zh_CN", else "zh"); empty for English.
    static void setLanguage(const QString &language);
    static QString language();

    // The file to read for `name` on a screen of device pixel ratio `ratio`;
    // `*fileRatio` becomes 2 for a 2x drawing, 1 otherwise. A name without
    // suffix (":/Resources/e_f_display") finds its file as QImageReader does.
    static QString file(const QString &name, qreal ratio, qreal *fileRatio = nullptr);

    // The picture with its device pixel ratio set, so deviceIndependentSize()
    // is the size the program lays it out at whichever drawing was read.
    static QPixmap pixmap(const QString &name, qreal ratio);
    static QImage image(const QString &name, qreal ratio);
    // The keyboard focus on a skinned control: a dark frame with a white line
    // inside, which reads on the skin's light and saturated pictures alike.
    static void paintFocusFrame(QPainter &painter, const QRect &rect);
};
