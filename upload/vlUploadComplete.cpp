#include "upload/vlUploadComplete.h"

#include "app/vlServerSettings.h"

#include <QButtonGroup>
#include <QPainter>

vlUploadComplete::vlUploadComplete(int uploaded, const QString &albumName, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.title->setButtons(4);
    ui.title->setTitle(tr("Upload complete"));
    ui.title->setBackground(QColor(25, 164, 223));

    // The album's name comes from the site: shown as it is, never as markup.
    ui.label->setTextFormat(Qt::PlainText);
    ui.label->setText(tr("Congraturations!You have uploaded ") + QString::number(uploaded)
                      + tr("photographs to \"") + albumName + tr("\". You can select:"));
    ui.radioButton->setText(tr("visit") + QLatin1Char(' ') + vlServerSettings::siteDomain());
    auto *group = new QButtonGroup(this);
    group->addButton(ui.radioButton);
    group->addButton(ui.radioButton_3);
    group->addButton(ui.radioButton_2);

    ui.btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    connect(ui.btnOK, &vlPushButton::Clicked, this, &vlUploadComplete::slot_ok);
    connect(ui.title, &vlTitleBar::Closed, this, &vlUploadComplete::slot_close);
}

void vlUploadComplete::slot_ok()
{
    if (ui.radioButton->isChecked())
        m_answer = Visit;
    else if (ui.radioButton_2->isChecked())
        m_answer = ContinueUpload;
    else
        m_answer = Print;
    accept();
}

void vlUploadComplete::slot_close()
{
    m_answer = Closed;
    accept();
}

void vlUploadComplete::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(1, 31, -1, -1), Qt::white);
    painter.fillRect(QRect(0, height() - 34, width(), 34), QColor(164, 221, 248));
}
