#include "editor/vlRazorDialog.h"

#include <QPainter>

namespace {

// 16S to 20S ask for 2048 x 1953, not 2048 x 1536.
const vlRazorDialog::PrintSize kSizes[vlRazorDialog::SizeCount] = {
    {QT_TRANSLATE_NOOP("vlRazorDialog", "5S"), 10.0f / 7.0f, 800, 600},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "6S"), 3.0f / 2.0f, 1024, 768},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "Full 6S"), 4.0f / 3.0f, 1024, 768},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "7S"), 7.0f / 5.0f, 1280, 960},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "8S"), 4.0f / 3.0f, 1280, 960},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "10S"), 5.0f / 4.0f, 1600, 1200},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "12S"), 3.0f / 2.0f, 1600, 1200},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "16S"), 4.0f / 3.0f, 2048, 1953},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "18S"), 3.0f / 2.0f, 2048, 1953},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "20S"), 5.0f / 4.0f, 2048, 1953},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "24S"), 6.0f / 5.0f, 3600, 2400},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "30S"), 5.0f / 4.0f, 3600, 2400},
    {QT_TRANSLATE_NOOP("vlRazorDialog", "40S"), 4.0f / 3.0f, 3600, 2400},
};

} // namespace

const vlRazorDialog::PrintSize &vlRazorDialog::printSize(int index)
{
    return kSizes[qBound(0, index, SizeCount - 1)];
}

vlRazorDialog::vlRazorDialog(int W, int H, QWidget *parent)
    : QDialog(parent)
    , m_width(W)
    , m_height(H)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.setupUi(this);
    ui.title->setButtons(vlTitleBar::Close);
    ui.title->setBackground(QColor(25, 164, 223));
    ui.title->setTitle(tr("Select size"));
    ui.lblTips->setTextFormat(Qt::PlainText);
    ui.btnOk->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    ui.btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                            QStringLiteral(":/Resources/cancel_hover.png"));
    ui.btnOk->setCursor(Qt::PointingHandCursor);
    ui.btnCancel->setCursor(Qt::PointingHandCursor);
    for (const PrintSize &size : kSizes)
        ui.comboBox->addItem(tr(size.name));
    ui.comboBox->setCurrentIndex(-1);
    connect(ui.btnOk, &vlPushButton::Clicked, this, &vlRazorDialog::on_btnOk_clicked);
    connect(ui.btnCancel, &vlPushButton::Clicked, this, &vlRazorDialog::on_btnCancel_clicked);
    connect(ui.title, &vlTitleBar::Closed, this, &vlRazorDialog::on_btnCancel_clicked);
    connect(ui.rbx_h, &QRadioButton::toggled, this, &vlRazorDialog::on_rbxHor_clicked);
    connect(ui.rbx_v, &QRadioButton::toggled, this, &vlRazorDialog::on_rbxVer_clicked);
    connect(ui.comboBox, &QComboBox::currentIndexChanged, this, &vlRazorDialog::on_cbx_currentIndexChanged);
}

void vlRazorDialog::setSelection(int index, bool horizontal)
{
    ui.comboBox->setCurrentIndex(index);
    ui.rbx_v->setChecked(!horizontal);
    ui.rbx_h->setChecked(horizontal);
}

bool vlRazorDialog::sizeIsEnough() const
{
    const int i = ui.comboBox->currentIndex();
    if (i < 0 || i >= SizeCount)
        return false;
    const int photoLong = qMax(m_width, m_height);
    const int photoShort = qMin(m_width, m_height);
    return photoLong >= kSizes[i].longMin && photoShort >= kSizes[i].shortMin;
}

QString vlRazorDialog::tipText() const
{
    return sizeIsEnough() ? QString() : tr("Image is too small for this size");
}

void vlRazorDialog::updateTips()
{
    ui.lblTips->setText(tipText());
}

void vlRazorDialog::on_rbxHor_clicked(bool checked)
{
    const int i = ui.comboBox->currentIndex();
    if (checked && i >= 0 && i < SizeCount)
        emit sig_aspectChanged(kSizes[i].proportion, sizeIsEnough());
    updateTips();
}

void vlRazorDialog::on_rbxVer_clicked(bool checked)
{
    const int i = ui.comboBox->currentIndex();
    if (checked && i >= 0 && i < SizeCount)
        emit sig_aspectChanged(1.0f / kSizes[i].proportion, sizeIsEnough());
    updateTips();
}

void vlRazorDialog::on_cbx_currentIndexChanged(int index)
{
    if (index == -1)
        return;
    if (ui.rbx_h->isChecked())
        on_rbxHor_clicked(true);
    else
        on_rbxVer_clicked(true);
    updateTips();
}

void vlRazorDialog::on_btnOk_clicked()
{
    accept();
}

void vlRazorDialog::on_btnCancel_clicked()
{
    emit sig_terminal(false, true);
    accept();
}

void vlRazorDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(235, 240, 247));
    QDialog::paintEvent(event);
}
