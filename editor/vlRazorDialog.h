#pragma once

#include "ui_vlRazorDialog.h"

#include <QDialog>

// The print-size choice of a crop: 13 sizes, each with its frame proportion
// and the smallest photo it prints well from, horizontal or vertical. It sends
// the proportion to the frame as the choice changes; OK leaves the frame for
// adjusting, Cancel ends the crop.
class vlRazorDialog : public QDialog
{
    Q_OBJECT
public:
    struct PrintSize
    {
        const char *name;
        float proportion; // width / height, horizontal
        int longMin, shortMin; // smallest photo, in pixels
    };
    static constexpr int SizeCount = 13;
    static const PrintSize &printSize(int index);

    // `W` x `H`: the photo as shown (after its turns).
    vlRazorDialog(int W, int H, QWidget *parent = nullptr);

    void setSelection(int index, bool horizontal);
    // Whether the photo reaches the chosen size's minimum on both sides (its
    // long side the long minimum, its short side the short minimum); false
    // without a valid choice.
    bool sizeIsEnough() const;
    QString tipText() const;

    Ui::vlRazorDialogClass ui;

signals:
    void sig_terminal(bool bOK, bool);
    void sig_aspectChanged(float f, bool enough);

public slots:
    void on_btnCancel_clicked();
    void on_btnOk_clicked();
    void on_rbxHor_clicked(bool checked);
    void on_rbxVer_clicked(bool checked);
    void on_cbx_currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTips();

    int m_width;
    int m_height;
};
