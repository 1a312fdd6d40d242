#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button drawn from two pictures: one normally, one under the mouse.
// Clicks are reported by Clicked() on the mouse release only; the keyboard and
// a disabled button report nothing. The pictures are read through
// vlSkinPicture for the screen the button is painted on: the loaded
// language's drawing, and the 2x drawing on a screen of ratio above 1.
class vlPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit vlPushButton(QWidget *parent = nullptr);
    vlPushButton(int width, int height, const QString &normalImage, const QString &hoverImage,
                 QWidget *parent = nullptr);

    // An empty hover path uses the normal picture under the mouse too.
    void setImages(const QString &normalImage, const QString &hoverImage);

    bool isHovered() const { return hovered; }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &picture();

    QString normalPath;
    QString hoverPath;
    QPixmap normalImage;
    QPixmap hoverImage;
    qreal loadedRatio = 0; // the device pixel ratio the pictures were read for; 0: not read
    bool hovered = false;
};
