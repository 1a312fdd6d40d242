#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button drawn from two pictures: one normally, one under the mouse.
// Clicked() reports every mouse release of a press it took, and the keyboard's
// press (Space, Enter on a default button) unless clicked() has a receiver of
// its own (Designer's auto-connected slots, which the keyboard reaches already);
// a disabled button reports nothing. With the keyboard focus it shows a frame. The pictures are read through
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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const QPixmap &picture();
    void keyboardClicked();

    QString normalPath;
    QString hoverPath;
    QPixmap normalImage;
    QPixmap hoverImage;
    qreal loadedRatio = 0; // the device pixel ratio the pictures were read for; 0: not read
    bool hovered = false;
    bool keyboardFocus = false; // the focus came by the keyboard: the frame shows
};
