/*
 * Lets the user pick a print size and orientation for the crop. Each choice emits
 * sig_aspectChanged with the frame's proportion and whether the photo is big enough, then
 * refreshes the tip label. The combo box index and the radio buttons select from kSizes, so
 * chosenProportion() and sizeIsEnough() answer only once a size is chosen. Cancel, the title bar's
 * close and Escape emit sig_terminal(false, true); OK only closes the dialog.
 */
#include "editor/vlRazorDialog.h"

#include "ui_vlRazorDialog.h"

#include "editor/vlCropFrame.h"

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
    // An index out of range is clamped: -1 gives the first size, 20 the last.
    return kSizes[qBound(0, index, SizeCount - 1)];
}

vlRazorDialog::vlRazorDialog(int W, int H, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlRazorDialogClass>())
    , m_width(W)
    , m_height(H)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    m_ui->title->setButtons(vlTitleBar::Close);
    m_ui->title->setBackground(QColor(25, 164, 223));
    m_ui->title->setTitle(tr("Select size"));
    // Plain text, so the tip is never parsed as rich text.
    m_ui->lblTips->setTextFormat(Qt::PlainText);
    m_ui->btnOk->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));
    m_ui->btnOk->setCursor(Qt::PointingHandCursor);
    m_ui->btnCancel->setCursor(Qt::PointingHandCursor);
    // The sizes go in table order, so a combo box index is also a kSizes index, which every lookup
    // below relies on. tr() translates the names the table marked with QT_TRANSLATE_NOOP in this
    // class's context.
    for (const PrintSize &size : kSizes)
        m_ui->comboBox->addItem(tr(size.name));
    // It starts with no size chosen: proportion 0 and not enough, until the user picks one.
    m_ui->comboBox->setCurrentIndex(-1);
    connect(m_ui->btnOk, &vlPushButton::Clicked, this, &vlRazorDialog::on_btnOk_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlRazorDialog::on_btnCancel_clicked);
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlRazorDialog::on_btnCancel_clicked);
    // toggled fires for the button that turns off as well. Its handler emits nothing then and only
    // refreshes the tip.
    connect(m_ui->rbx_h, &QRadioButton::toggled, this, &vlRazorDialog::on_rbxHor_clicked);
    connect(m_ui->rbx_v, &QRadioButton::toggled, this, &vlRazorDialog::on_rbxVer_clicked);
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this,
            &vlRazorDialog::on_cbx_currentIndexChanged);
}

void vlRazorDialog::setSelection(int index, bool horizontal)
{
    // The combo box is set first, so its handler emits with the orientation still shown. The radio
    // buttons then emit again if they change.
    m_ui->comboBox->setCurrentIndex(index);
    m_ui->rbx_v->setChecked(!horizontal);
    m_ui->rbx_h->setChecked(horizontal);
}

vlRazorDialog::~vlRazorDialog() = default;

float vlRazorDialog::chosenProportion() const
{
    const int i = m_ui->comboBox->currentIndex();
    if (i < 0 || i >= SizeCount)
        return 0;
    // Upright takes the inverse: 3/2 becomes 2/3.
    return m_ui->rbx_v->isChecked() ? 1.0f / kSizes[i].proportion : kSizes[i].proportion;
}

bool vlRazorDialog::sizeIsEnough() const
{
    const int i = m_ui->comboBox->currentIndex();
    if (i < 0 || i >= SizeCount)
        return false;
    // The frame the user will get, not the photo: the print is cut from it.
    const QRectF frame = vlCropFrame::frameFor(QSizeF(m_width, m_height), chosenProportion());
    const bool across = !m_ui->rbx_v->isChecked();
    // For a size with long minimum 1600 and short minimum 1200, across needs a frame at least 1600
    // wide and 1200 high; upright needs 1200 wide and 1600 high.
    const int wide = across ? kSizes[i].longMin : kSizes[i].shortMin;
    const int high = across ? kSizes[i].shortMin : kSizes[i].longMin;
    return frame.width() >= wide && frame.height() >= high;
}

QString vlRazorDialog::tipText() const
{
    // An empty tip clears the label when the size is enough.
    return sizeIsEnough() ? QString() : tr("Image is too small for this size");
}

void vlRazorDialog::updateTips()
{
    m_ui->lblTips->setText(tipText());
}

void vlRazorDialog::on_rbxHor_clicked(bool checked)
{
    const int i = m_ui->comboBox->currentIndex();
    // Emits only for the button being checked and a valid size; the tip is refreshed either way.
    if (checked && i >= 0 && i < SizeCount)
        emit sig_aspectChanged(kSizes[i].proportion, sizeIsEnough());
    updateTips();
}

void vlRazorDialog::on_rbxVer_clicked(bool checked)
{
    const int i = m_ui->comboBox->currentIndex();
    if (checked && i >= 0 && i < SizeCount)
        emit sig_aspectChanged(1.0f / kSizes[i].proportion, sizeIsEnough());
    updateTips();
}

void vlRazorDialog::on_cbx_currentIndexChanged(int index)
{
    // An index of -1 means no choice; nothing is emitted and the tip is left as it is.
    if (index == -1)
        return;
    // The orientation shown decides which handler emits the proportion.
    if (m_ui->rbx_h->isChecked())
        on_rbxHor_clicked(true);
    else
        on_rbxVer_clicked(true);
    updateTips();
}

void vlRazorDialog::on_btnOk_clicked()
{
    // OK only closes; the frame keeps the proportion already sent.
    accept();
}

void vlRazorDialog::on_btnCancel_clicked()
{
    // Cancel ends the crop through sig_terminal; the dialog itself closes with accept().
    emit sig_terminal(false, true);
    accept();
}

void vlRazorDialog::reject()
{
    // Escape and other rejections end the crop the same way, then close as a rejected dialog.
    emit sig_terminal(false, true);
    QDialog::reject();
}

void vlRazorDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The flat background is filled across the whole dialog before QDialog paints its own parts
    // over it.
    painter.fillRect(rect(), QColor(235, 240, 247));
    QDialog::paintEvent(event);
}
