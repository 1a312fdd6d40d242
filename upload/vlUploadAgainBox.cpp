/*
 * Builds the frameless "upload again?" dialog from its Designer form: a thumbnail, the photo's
 * name over a question, and four image buttons. Each button and the title bar's close record an
 * answer through answerWith() before closing, and reject() fills in NoAll when nothing was chosen.
 * setUploadedBefore() rewrites the question after construction.
 */
#include "upload/vlUploadAgainBox.h"
#include "ui_vlUploadAgainBox.h"

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileNode.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

namespace {
// Side of the square box the thumbnail is fitted into, in pixels.
constexpr int kImageBox = 122;
}

vlUploadAgainBox::vlUploadAgainBox(vlFileNode *node, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlUploadAgainBoxClass>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->title->setButtons(4);
    m_ui->title->setTitle(tr("Tips"));
    m_ui->title->setBackground(QColor(25, 164, 223));

    if (node) {
        const QImage thumbnail = node->thumbnail();
        if (!thumbnail.isNull()) {
            // The thumbnail is scaled to exactly the size fitSize() returns for the box; a null
            // thumbnail leaves the image label as the form set it.
            const QSize fitted = fitSize(kImageBox, kImageBox, thumbnail.width(), thumbnail.height());
            m_ui->lblImage->setPixmap(
                QPixmap::fromImage(thumbnail).scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    // The photo's name comes from its file: shown as it is, never as markup.
    m_ui->label->setTextFormat(Qt::PlainText);
    m_ui->label->setWordWrap(true);
    // Kept so setUploadedBefore() can rebuild the text with the same first line; empty when no
    // node was given.
    m_photoName = node ? node->photoName() : QString();
    m_ui->label->setText(m_photoName + QLatin1Char('\n')
                         + tr("This photo has been upload.Do you want upload again?"));

    m_ui->btnYes->setImages(QStringLiteral(":/Resources/yes.png"),
                            QStringLiteral(":/Resources/yes_hover.png"));
    m_ui->btnYesAll->setImages(QStringLiteral(":/Resources/allYes.png"),
                               QStringLiteral(":/Resources/allYes_hover.png"));
    m_ui->btnNo->setImages(QStringLiteral(":/Resources/no.png"), QStringLiteral(":/Resources/no_hover.png"));
    m_ui->btnNoAll->setImages(QStringLiteral(":/Resources/allNo.png"),
                              QStringLiteral(":/Resources/allNo_hover.png"));

    // Wired to Clicked(), the buttons' only click report, not to the automatic clicked().
    for (vlPushButton *button : {m_ui->btnYes, m_ui->btnYesAll, m_ui->btnNo, m_ui->btnNoAll})
        disconnect(button, &QPushButton::clicked, this, nullptr);
    connect(m_ui->btnYes, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYes_clicked);
    connect(m_ui->btnYesAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnYesAll_clicked);
    connect(m_ui->btnNo, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNo_clicked);
    connect(m_ui->btnNoAll, &vlPushButton::Clicked, this, &vlUploadAgainBox::on_btnNoAll_clicked);
    // Closing from the title bar counts as "No all", the same as Escape.
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlUploadAgainBox::on_btnNoAll_clicked);
}

vlUploadAgainBox::~vlUploadAgainBox() = default;

void vlUploadAgainBox::setUploadedBefore(const QString &albumName, const QDate &day)
{
    // The day is shown in the default locale's short date format.
    m_ui->label->setText(m_photoName + QLatin1Char('\n')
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
    // QDialog::reject() is called directly: the answer is already set, so the override's fallback
    // is not needed.
    QDialog::reject();
}

void vlUploadAgainBox::on_btnNoAll_clicked()
{
    answerWith(NoAll);
    QDialog::reject();
}

void vlUploadAgainBox::reject()
{
    // A button that already answered keeps its answer; only a close with none chosen becomes
    // NoAll.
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
    // Leaves a one-pixel edge and the top 31 rows unpainted.
    painter.fillRect(rect().adjusted(1, 31, -1, -1), QColor(235, 240, 247));
}
