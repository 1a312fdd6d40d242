#pragma once

#include "viewer/vlPhotoSequence.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class vlFullScreenClass;
}
class vlFittedPicture;

// One photo on the whole screen, on black, fitted (never enlarged) and
// centred, until any mouse press or Escape. Left and Right, and the wheel,
// step through the photos of its list. Opened by the photo item widget.
class vlFullScreen : public QDialog
{
    Q_OBJECT
public:
    // Full screen (showFullScreen()) as soon as it is shown.
    explicit vlFullScreen(QWidget *parent = nullptr);
    ~vlFullScreen() override;

    // The file shown; its picture follows as soon as it is decoded. The
    // photos to step through are those of the photo list the view's parent
    // is in, unless setPhotos() named them.
    void setImagePath(const QString &path);
    QString imagePath() const { return m_imagePath; }
    // The photos to step through, and the one shown.
    void setPhotos(const QList<QPointer<vlFileNode>> &nodes, int index);

    vlFittedPicture *picture() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void step(int delta);

    std::unique_ptr<Ui::vlFullScreenClass> m_ui;
    QString m_imagePath;
    vlFittedPicture *m_picture;
    vlPhotoSequence m_photos;
    bool m_photosKnown = false;
    int m_wheelRest = 0; // wheel turn not yet a whole step
};
