#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class vlRazorDialogClass;
}

// The print-size choice of a crop: 13 sizes, each with its frame proportion
// and the smallest picture it prints well from, horizontal or vertical. It
// sends the proportion to the frame as the choice changes; OK leaves the frame
// for adjusting, Cancel (and Escape) ends the crop.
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
    ~vlRazorDialog() override;

    void setSelection(int index, bool horizontal);
    // Whether the frame the user gets for the chosen size and orientation (the
    // largest of its proportion inside 95 % of the photo) reaches the size's
    // minimum: across, the long minimum wide and the short one high; upright,
    // the other way round. False without a valid choice.
    bool sizeIsEnough() const;
    QString tipText() const;
    // The proportion the choice gives the frame (width / height); 0 without one.
    float chosenProportion() const;

signals:
    void sig_terminal(bool bOK, bool);
    void sig_aspectChanged(float f, bool enough);

public slots:
    void on_btnCancel_clicked();
    void on_btnOk_clicked();
    void on_rbxHor_clicked(bool checked);
    void on_rbxVer_clicked(bool checked);
    void on_cbx_currentIndexChanged(int index);

public:
    // Escape ends the crop as Cancel does.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTips();

    std::unique_ptr<Ui::vlRazorDialogClass> m_ui;
    int m_width;
    int m_height;
};
