#include "viewer/vlPhotoInfo.h"

#include "photos/vlFileNode.h"

#include <QPainter>

vlPhotoInfo::vlPhotoInfo(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.setupUi(this);
    // Captions are looked up in this class's own translation context.
    ui.label->setText(tr("Name:"));
    ui.label_4->setText(tr("Photo size:"));
    ui.label_3->setText(tr("Size:"));
    ui.label_5->setText(tr("Date:"));
    ui.label_7->setText(tr("Model:"));
    ui.label_6->setText(tr("company:"));
    ui.label_2->setText(tr("Path:"));
    ui.lblPath->clear();
    // Camera texts, names and folders come from the file: never read as markup
    // (an <img> in an EXIF tag would make the label open that file).
    for (QLabel *value :
         {ui.lblName, ui.lblPhotoSize, ui.lblSize, ui.lblDate, ui.lblModel, ui.lblCompany, ui.lblPath})
        value->setTextFormat(Qt::PlainText);

    ui.widget->setButtons(4);
    ui.widget->setBackground(QColor(25, 164, 223));
    ui.widget->setTitle(tr("photo info"));
    connect(ui.widget, &vlTitleBar::Closed, this, &vlPhotoInfo::slot_ok);
    ui.pushButton->setImages(QStringLiteral(":/Resources/ok.png"),
                             QStringLiteral(":/Resources/ok_hover.png"));
    connect(ui.pushButton, &vlPushButton::Clicked, this, &vlPhotoInfo::slot_ok);
}

void vlPhotoInfo::setPhoto(const vlFileNode *node)
{
    if (!node)
        return;
    ui.lblCompany->setText(node->make());
    ui.lblDate->setText(node->dateTime());
    ui.lblModel->setText(node->model());
    ui.lblSize->setText(QString::number(node->width()) + QLatin1Char('x') + QString::number(node->height())
                        + tr("pix"));
    ui.lblPhotoSize->setText(QString::number(node->fileSize()));
    ui.lblPath->setText(node->absolutePath());
    ui.lblName->setText(node->photoName() + QStringLiteral(".jpg"));
}

void vlPhotoInfo::slot_ok()
{
    accept();
}

void vlPhotoInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(1, 31), QPoint(width() - 2, height() - 2)), QColor(235, 240, 247));
    painter.fillRect(QRect(QPoint(0, height() - 34), QPoint(width() - 1, height() - 1)),
                     QColor(164, 221, 248));
}
