/*
 * A frameless dialog for a run with failures. setCounts fills the summary line. setCauses adds a
 * wrapped plain-text label between the summary and the buttons, then fixes the dialog's height to
 * fit it. Re-upload, cancel and the title bar's close each store an answer and call accept(), so
 * callers read answer() rather than the result code.
 */
#include "upload/vlUploadFailed.h"
#include "ui_vlUploadFailed.h"

#include <QBoxLayout>
#include <QLabel>

vlUploadFailed::vlUploadFailed(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlUploadFailedClass>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->title->setTitle(tr("Upload complete"));
    m_ui->btnYes->setImages(QStringLiteral(":/Resources/reUpload.png"),
                            QStringLiteral(":/Resources/reUpload_hover.png"));
    m_ui->btnNo->setImages(QStringLiteral(":/Resources/cancel.png"),
                           QStringLiteral(":/Resources/cancel_hover.png"));

    // Wired to Clicked(), the buttons' only click report, not to the automatic clicked().
    disconnect(m_ui->btnYes, &QPushButton::clicked, this, nullptr);
    disconnect(m_ui->btnNo, &QPushButton::clicked, this, nullptr);
    connect(m_ui->btnYes, &vlPushButton::Clicked, this, &vlUploadFailed::on_btnYes_clicked);
    connect(m_ui->btnNo, &vlPushButton::Clicked, this, &vlUploadFailed::on_btnNo_clicked);
    // A close button that did nothing would leave the user stuck; it cancels.
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlUploadFailed::on_btnNo_clicked);
}

vlUploadFailed::~vlUploadFailed() = default;

void vlUploadFailed::setCounts(int succeeded, int failed)
{
    m_ui->label->setText(tr("Successed upload") + QString::number(succeeded) + tr(" photo,") + tr("has")
                         + QString::number(failed) + tr(" failed"));
}

void vlUploadFailed::setCauses(const QString &lines)
{
    if (!m_causes) {
        // The label is made on the first call only; later calls just replace its text and
        // re-measure.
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
    // The wrapped text's height at the dialog's width minus 2, plus 8 pixels of spacing. For
    // example, two lines of 17 pixels give 34 + 8 = 42, so the height becomes 107 + 42 = 149.
    // Because the height is always measured from baseHeight, repeated calls do not add up.
    const int extra = m_causes->heightForWidth(width() - 2) + 8;
    // The width is kept and the height is locked, so the user cannot resize the dialog around the
    // causes.
    setFixedSize(width(), baseHeight + extra);
}

void vlUploadFailed::on_btnYes_clicked()
{
    m_answer = Reupload;
    accept();
}

void vlUploadFailed::on_btnNo_clicked()
{
    // This slot also handles the title bar's close, so closing the dialog is reported as Cancel.
    m_answer = Cancel;
    accept();
}
