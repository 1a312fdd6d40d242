#pragma once

#include "ui_vlFullScreen.h"

#include <QDialog>
#include <QString>

class vlFittedPicture;

// One photo on the whole screen, on black, fitted (never enlarged) and
// centred, until any mouse press or Escape. Opened by the photo item widget.
class vlFullScreen : public QDialog
{
    Q_OBJECT
public:
    // Full screen (showFullScreen()) as soon as it is shown.
    explicit vlFullScreen(QWidget *parent = nullptr);

    // The file shown; its picture follows as soon as it is decoded.
    void setImagePath(const QString &path);
    QString imagePath() const { return m_imagePath; }

    vlFittedPicture *picture() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::vlFullScreenClass m_ui;
    QString m_imagePath;
    vlFittedPicture *m_picture;
};
