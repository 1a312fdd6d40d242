#pragma once

#include <QDialog>

#include <memory>

class vlFileNode;
namespace Ui {
class vlPhotoInfoClass;
}

// The small modal dialog showing a photo's name, file size, pixel size, camera
// date, model and maker and its folder. Everything comes from the photo record
// as the thumbnail pass filled it; the file is not read again.
class vlPhotoInfo : public QDialog
{
    Q_OBJECT
public:
    explicit vlPhotoInfo(QWidget *parent = nullptr);
    ~vlPhotoInfo() override;

    // Fills the value labels from the photo.
    void setPhoto(const vlFileNode *node);

public slots:
    void slot_ok();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::vlPhotoInfoClass> m_ui;
};
