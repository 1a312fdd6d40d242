/*
 * Builds the photo information dialog. Captions are set in code, and every value label is plain
 * text. The title bar's close and the OK button both end the dialog through slot_ok. setPhoto
 * fills the values from the photo record. The paint draws a light body under a 31-pixel top strip
 * and a blue band over the bottom 34 pixels.
 */
#include "viewer/vlPhotoInfo.h"
#include "ui_vlPhotoInfo.h"

#include "ui_vlPhotoInfo.h"

#include "app/vlUploadSettings.h"
#include "imaging/vlPhotoFormats.h"
#include "imaging/vlPhotoLocation.h"
#include "photos/vlFileNode.h"

#include <QPainter>

vlPhotoInfo::vlPhotoInfo(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlPhotoInfoClass>())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    // Captions are looked up in this class's own translation context.
    m_ui->label->setText(tr("Name:"));
    m_ui->label_4->setText(tr("Photo size:"));
    m_ui->label_3->setText(tr("Size:"));
    m_ui->label_5->setText(tr("Date:"));
    m_ui->label_7->setText(tr("Model:"));
    m_ui->label_6->setText(tr("company:"));
    m_ui->label_2->setText(tr("Path:"));
    m_ui->label_8->setText(tr("Location:"));
    m_ui->lblPath->clear();
    // Camera texts, names and folders come from the file: never read as markup
    // (an <img> in an EXIF tag would make the label open that file).
    for (QLabel *value : {m_ui->lblName, m_ui->lblPhotoSize, m_ui->lblSize, m_ui->lblDate, m_ui->lblModel,
                          m_ui->lblCompany, m_ui->lblPath, m_ui->lblLocation})
        value->setTextFormat(Qt::PlainText);

    m_ui->widget->setButtons(4);
    m_ui->widget->setBackground(QColor(25, 164, 223));
    m_ui->widget->setTitle(tr("photo info"));
    // Closing from the title bar runs the same slot as OK, so the dialog ends accepted either way.
    connect(m_ui->widget, &vlTitleBar::Closed, this, &vlPhotoInfo::slot_ok);
    m_ui->pushButton->setImages(QStringLiteral(":/Resources/ok.png"),
                                QStringLiteral(":/Resources/ok_hover.png"));
    connect(m_ui->pushButton, &vlPushButton::Clicked, this, &vlPhotoInfo::slot_ok);
}

vlPhotoInfo::~vlPhotoInfo() = default;

void vlPhotoInfo::setPhoto(const vlFileNode *node)
{
    // With no photo the labels keep whatever text they had.
    if (!node)
        return;
    m_ui->lblCompany->setText(node->make());
    m_ui->lblDate->setText(node->dateTime());
    m_ui->lblModel->setText(node->model());
    // The unit is appended with no space: 4000 by 3000 pixels shows as "4000x3000" followed by the
    // translated "pix".
    m_ui->lblSize->setText(QString::number(node->width()) + QLatin1Char('x') + QString::number(node->height())
                           + tr("pix"));
    // The byte count is shown as a bare number, with no unit.
    m_ui->lblPhotoSize->setText(QString::number(node->fileSize()));
    m_ui->lblPath->setText(node->absolutePath());
    m_ui->lblName->setText(vlPhotoFormats::shownName(node->displayName()));
    // Whether the user's own file says where it was taken, and whether that goes up.
    m_ui->lblLocation->setText(!vlPhotoLocation::saysWhere(node->userFile()) ? tr("none")
                                   : vlUploadSettings::shareLocation()       ? tr("yes, shared")
                                                                             : tr("yes, not shared"));
}

void vlPhotoInfo::slot_ok()
{
    accept();
}

void vlPhotoInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A QRect built from two corner points includes both of them. This fill leaves a 1-pixel edge
    // on the left, right and bottom, and the top 31 rows, unpainted.
    painter.fillRect(QRect(QPoint(1, 31), QPoint(width() - 2, height() - 2)), QColor(235, 240, 247));
    // Painted after the body, so this band lies over the body's lower rows.
    painter.fillRect(QRect(QPoint(0, height() - 34), QPoint(width() - 1, height() - 1)),
                     QColor(164, 221, 248));
}
