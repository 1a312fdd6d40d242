#pragma once

#include <QDialog>

#include <memory>
namespace Ui {
class vlUploadCompleteClass;
}

// Shown after a run without failures: congratulates and offers to visit the
// site, print photographs or go on uploading.
class vlUploadComplete : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Closed = 0, Visit = 1, ContinueUpload = 2, Print = 3 };

    vlUploadComplete(int uploaded, const QString &albumName, QWidget *parent = nullptr);
    ~vlUploadComplete() override;

    int answer() const { return m_answer; }

public slots:
    void slot_ok();
    void slot_close();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::vlUploadCompleteClass> m_ui;
    int m_answer = 0;
};
