#pragma once

#include "ui_vlUploadAgainBox.h"

#include <QDialog>

class vlFileNode;

// Asks whether a photo the upload log knows as uploaded should be uploaded again.
class vlUploadAgainBox : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Yes = 0, YesAll = 1, No = 2, NoAll = 3 };

    vlUploadAgainBox(vlFileNode *node, QWidget *parent = nullptr);

    int answer() const { return m_answer; }

    Ui::vlUploadAgainBoxClass ui;

public slots:
    void on_btnYes_clicked();
    void on_btnYesAll_clicked();
    void on_btnNo_clicked();
    void on_btnNoAll_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void answerWith(int answer, bool accepted);

    // Closed without a button (Escape): this photo and the later ones stay out.
    int m_answer = NoAll;
};
