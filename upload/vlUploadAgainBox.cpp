#include "upload/vlUploadAgainBox.h"

#include "photos/vlFileNode.h"
#include "photos/vlImageDecoder.h"

#include <QPainter>
#include <QPixmap>

vlUploadAgainBox::vlUploadAgainBox(vlFileNode *node, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.title->setButtons(4);
    ui.title->setTitle(tr("Tips"));
    ui.title->setBackground(QColor(25, 164, 223));

    if (node) {
        const QImage thumbnail = node->thumbnail();
        if (!thumbnail.isNull()) {
            const QSize fitted = fitSize(122, 122, thumbnail.width(), thumbnail.height());
            ui.lblImage->setPixmap(QPixmap::fromImage(thumbnail).scaled(fitted, Qt::IgnoreAspectRatio,
                                                                        Qt::FastTransformation));
        }
        ui.label->setText(node->photoName() + QLatin1Char('\n')
                          + tr("This photo has been upload.Do you want upload again?"));
    }

    ui.btnYes->setImages(QStringLiteral(":/Resources/yes.png"), QStringLiteral(":/Resources/yes_hover.png"));
    ui.btnYesAll->setImages(QStringLiteral(":/Resources/allYes.png"), QStringLiteral(":/Resources/allYes_hover.png"));
    ui.btnNo->setImages(QStringLiteral(":/Resources/no.png"), QStringLiteral(":/Resources/no_hover.png"));
    ui.btnNoAll->setImages(QStringLiteral(":/Resources/allNo.png"), QStringLiteral(":/Resources/allNo_hover.png"));

    // Wired to Clicked(), the buttons' only click report, not to the automatic clicked().
    for (vlPushButton *b : {ui.btnYes, ui.btnYesAll, ui.btnNo, ui.btnNoAll})
        disconnect(b, &QPushButton::clicked, this, nullptr);
    connect(ui.btnYes, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYes_clicked);
    connect(ui.btnYesAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYesAll_clicked);
    connect(ui.btnNo, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNo_clicked);
    connect(ui.btnNoAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNoAll_clicked);
    // Closing the question leaves this photo and every later one out, as "No all".
    connect(ui.title, &vlTitleBar::Closed, this, &vlUploadAgainBox::on_btnNoAll_clicked);
}

void vlUploadAgainBox::answerWith(int answer, bool accepted)
{
    m_answer = answer;
    if (accepted)
        accept();
    else
        reject();
}

void vlUploadAgainBox::on_btnYes_clicked()
{
    answerWith(Yes, true);
}

void vlUploadAgainBox::on_btnYesAll_clicked()
{
    answerWith(YesAll, true);
}

void vlUploadAgainBox::on_btnNo_clicked()
{
    answerWith(No, false);
}

void vlUploadAgainBox::on_btnNoAll_clicked()
{
    answerWith(NoAll, false);
}

void vlUploadAgainBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(1, 31, -1, -1), QColor(235, 240, 247));
}
