#include "upload/vlUploadAgainBox.h"

#include "photos/vlFileNode.h"
#include "photos/vlImageDecoder.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

namespace {
constexpr int kImageBox = 122;
}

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
            const QSize fitted = fitSize(kImageBox, kImageBox, thumbnail.width(), thumbnail.height());
            ui.lblImage->setPixmap(
                QPixmap::fromImage(thumbnail).scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    // The photo's name comes from its file: shown as it is, never as markup.
    ui.label->setTextFormat(Qt::PlainText);
    ui.label->setWordWrap(true);
    m_photoName = node ? node->photoName() : QString();
    ui.label->setText(m_photoName + QLatin1Char('\n')
                      + tr("This photo has been upload.Do you want upload again?"));

    ui.btnYes->setImages(QStringLiteral(":/Resources/yes.png"), QStringLiteral(":/Resources/yes_hover.png"));
    ui.btnYesAll->setImages(QStringLiteral(":/Resources/allYes.png"),
                            QStringLiteral(":/Resources/allYes_hover.png"));
    ui.btnNo->setImages(QStringLiteral(":/Resources/no.png"), QStringLiteral(":/Resources/no_hover.png"));
    ui.btnNoAll->setImages(QStringLiteral(":/Resources/allNo.png"),
                           QStringLiteral(":/Resources/allNo_hover.png"));

    // Wired to Clicked(), the buttons' only click report, not to the automatic clicked().
    for (vlPushButton *button : {ui.btnYes, ui.btnYesAll, ui.btnNo, ui.btnNoAll})
        disconnect(button, &QPushButton::clicked, this, nullptr);
    connect(ui.btnYes, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYes_clicked);
    connect(ui.btnYesAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYesAll_clicked);
    connect(ui.btnNo, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNo_clicked);
    connect(ui.btnNoAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNoAll_clicked);
    connect(ui.title, &vlTitleBar::Closed, this, &vlUploadAgainBox::on_btnNoAll_clicked);
}

void vlUploadAgainBox::setUploadedBefore(const QString &albumName, const QDate &day)
{
    ui.label->setText(m_photoName + QLatin1Char('\n')
                      + tr("This photo was uploaded to the album \"%1\" on %2. Do you want upload again?")
                            .arg(albumName, QLocale().toString(day, QLocale::ShortFormat)));
}

void vlUploadAgainBox::on_btnYes_clicked()
{
    answerWith(Yes);
    accept();
}

void vlUploadAgainBox::on_btnYesAll_clicked()
{
    answerWith(YesAll);
    accept();
}

void vlUploadAgainBox::on_btnNo_clicked()
{
    answerWith(No);
    QDialog::reject();
}

void vlUploadAgainBox::on_btnNoAll_clicked()
{
    answerWith(NoAll);
    QDialog::reject();
}

void vlUploadAgainBox::reject()
{
    if (!m_answered)
        answerWith(NoAll);
    QDialog::reject();
}

void vlUploadAgainBox::answerWith(int answer)
{
    m_answer = answer;
    m_answered = true;
}

void vlUploadAgainBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(1, 31, -1, -1), QColor(235, 240, 247));
}
