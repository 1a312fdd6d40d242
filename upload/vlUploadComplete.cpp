/*
 * A frameless dialog that reports how many photographs went to which album and offers three
 * choices as radio buttons. Both OK and the title bar's close end it with accept(), so callers
 * tell the outcomes apart only through answer(), never through the dialog's result code.
 */
#include "upload/vlUploadComplete.h"
#include "ui_vlUploadComplete.h"

#include "app/vlServerSettings.h"

#include <QButtonGroup>
#include <QPainter>

vlUploadComplete::vlUploadComplete(int uploaded, const QString &albumName, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlUploadCompleteClass>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->title->setButtons(4);
    m_ui->title->setTitle(tr("Upload complete"));
    m_ui->title->setBackground(QColor(25, 164, 223));

    // The album's name comes from the site: shown as it is, never as markup.
    m_ui->label->setTextFormat(Qt::PlainText);
    m_ui->label->setText(tr("Congraturations!You have uploaded ") + QString::number(uploaded)
                         + tr("photographs to \"") + albumName + tr("\". You can select:"));
    m_ui->radioButton->setText(tr("visit") + QLatin1Char(' ') + vlServerSettings::siteDomain());
    // The group makes the three radio buttons mutually exclusive; it is parented to the dialog,
    // which deletes it.
    auto *group = new QButtonGroup(this);
    group->addButton(m_ui->radioButton);
    group->addButton(m_ui->radioButton_3);
    group->addButton(m_ui->radioButton_2);

    m_ui->btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    connect(m_ui->btnOK, &vlPushButton::Clicked, this, &vlUploadComplete::slot_ok);
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlUploadComplete::slot_close);
}

vlUploadComplete::~vlUploadComplete() = default;

void vlUploadComplete::slot_ok()
{
    // Anything other than the first or second button being checked, including no button at all,
    // gives Print.
    if (m_ui->radioButton->isChecked())
        m_answer = Visit;
    else if (m_ui->radioButton_2->isChecked())
        m_answer = ContinueUpload;
    else
        m_answer = Print;
    accept();
}

void vlUploadComplete::slot_close()
{
    // The result code is Accepted here too, so only m_answer separates closing from OK.
    m_answer = Closed;
    accept();
}

void vlUploadComplete::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The first fill leaves a 1-pixel border and the top 31 pixels unpainted. The 34-pixel band is
    // painted second, over the bottom of the white area.
    painter.fillRect(rect().adjusted(1, 31, -1, -1), Qt::white);
    painter.fillRect(QRect(0, height() - 34, width(), 34), QColor(164, 221, 248));
}
