#pragma once

#include <QString>
#include <QWidget>

class vlFittedPicture;

// The black picture area of the slideshow: the photo fitted (never enlarged)
// and centred. It paints every pixel itself, so it is opaque and has no
// background of its own.
class vlPaintWnd : public QWidget
{
    Q_OBJECT
public:
    explicit vlPaintWnd(QWidget *parent = nullptr);

    // The file shown (empty: black); repaints.
    void setImagePath(const QString &path);
    QString imagePath() const { return m_imagePath; }

    vlFittedPicture *picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imagePath;
    vlFittedPicture *m_picture;
};
