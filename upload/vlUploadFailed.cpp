#include "upload/vlUploadFailed.h"

#include <QBoxLayout>
#include <QLabel>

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

void vlUploadFailed::setCauses(const QString &lines)
{
    if (!m_causes) {
        m_causes = new QLabel(this);
        m_causes->setObjectName(QStringLiteral("lblCauses"));
        m_causes->setTextFormat(Qt::PlainText);
        m_causes->setWordWrap(true);
        m_causes->setContentsMargins(12, 0, 12, 4);
        // Below the counts, above the buttons.
        if (auto *box = qobject_cast<QBoxLayout *>(layout()))
            box->insertWidget(box->count() - 1, m_causes);
    }
    m_causes->setText(lines);
    const int extra = m_causes->heightForWidth(width() - 2) + 8;
    setFixedSize(width(), baseHeight + extra);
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
