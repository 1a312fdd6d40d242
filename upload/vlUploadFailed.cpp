#include "upload/vlUploadFailed.h"

vlUploadFailed::vlUploadFailed(QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.title->setTitle(tr("Upload complete"));
    ui.btnYes->setImages(QStringLiteral(":/Resources/reUpload.png"),
                         QStringLiteral(":/Resources/reUpload_hover.png"));
    ui.btnNo->setImages(QStringLiteral(":/Resources/cancel.png"),
                        QStringLiteral(":/Resources/cancel_hover.png"));

    // Wired to Clicked(), the buttons' only click report, not to the automatic clicked().
    disconnect(ui.btnYes, &QPushButton::clicked, this, nullptr);
    disconnect(ui.btnNo, &QPushButton::clicked, this, nullptr);
    connect(ui.btnYes, &vlPushButton::Clicked, this, &vlUploadFailed::on_btnYes_clicked);
    connect(ui.btnNo, &vlPushButton::Clicked, this, &vlUploadFailed::on_btnNo_clicked);
    // A close button that did nothing would leave the user stuck; it cancels.
    connect(ui.title, &vlTitleBar::Closed, this, &vlUploadFailed::on_btnNo_clicked);
}

void vlUploadFailed::setCounts(int succeeded, int failed)
{
    ui.label->setText(tr("Successed upload") + QString::number(succeeded) + tr(" photo,") + tr("has")
                      + QString::number(failed) + tr(" failed"));
}

void vlUploadFailed::on_btnYes_clicked()
{
    m_answer = Reupload;
    accept();
}

void vlUploadFailed::on_btnNo_clicked()
{
    m_answer = Cancel;
    accept();
}
