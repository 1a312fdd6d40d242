#pragma once

#include "ui_vlUploadFailed.h"

#include <QDialog>

// Shown after a run with failures: the counts, and an offer to upload again.
class vlUploadFailed : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Cancel = 0, Reupload = 1 };

    explicit vlUploadFailed(QWidget *parent = nullptr);

    void setCounts(int succeeded, int failed);
    int answer() const { return m_answer; }

    Ui::vlUploadFailedClass ui;

public slots:
    void on_btnYes_clicked();
    void on_btnNo_clicked();

private:
    int m_answer = 0;
};
