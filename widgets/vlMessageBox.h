#pragma once

#include "ui_vlMessageBox.h"

#include <QDialog>

// The program's frameless message box: a title bar without buttons, the text and
// up to three picture buttons. exec() returns 1 for OK (or "OK all") and 0 for
// Cancel, Escape or any other way of closing it.
class vlMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Flag { OK = 0x08, Cancel = 0x10, OKAll = 0x20 };

    vlMessageBox(int flags, const QString &title, const QString &text, QWidget *parent = nullptr);

    // `which` 8 sets the OK button's pictures, 16 the Cancel button's.
    void setButtonImages(int which, const QString &normalImage, const QString &hoverImage);

    // The last button pressed: 0 OK, 1 OK all, 2 Cancel.
    int result() const { return m_result; }

    Ui::vlMessageBoxClass ui;

public slots:
    void on_btnOK_clicked();
    void on_btnOKAll_clicked();
    void on_btnCancel_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_result = 0;
};
