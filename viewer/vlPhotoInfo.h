#pragma once

#include "ui_vlPhotoInfo.h"

#include <QDialog>

class vlFileNode;

// The small modal dialog showing a photo's name, file size, pixel size, camera
// date, model and maker and its folder. Everything comes from the photo record
// as the thumbnail pass filled it; the file is not read again.
class vlPhotoInfo : public QDialog
{
    Q_OBJECT
public:
    explicit vlPhotoInfo(QWidget *parent = nullptr);

    // Fills the value labels from the photo.
    void setPhoto(const vlFileNode *node);

    Ui::vlPhotoInfoClass ui;

public slots:
    void slot_ok();

protected:
    void paintEvent(QPaintEvent *event) override;
};
