/*
 * A frameless dialog with a title bar, a plain-text message and up to three image buttons chosen
 * by flag bits. Each button records its answer before closing. ask and tell run the box modally
 * and return that answer.
 */
#include "widgets/vlMessageBox.h"

#include "ui_vlMessageBox.h"

#include <QPaintEvent>
#include <QPainter>

vlMessageBox::vlMessageBox(int flags, const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlMessageBoxClass>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    // Messages may carry names from files or the site; none is markup.
    m_ui->label->setTextFormat(Qt::PlainText);
    m_ui->label->setText(text);
    m_ui->widget->setTitle(title);
    // Only the low three bits of flags reach the title bar.
    m_ui->widget->setButtons(flags & 0x07);
    m_ui->widget->setBackground(QColor(25, 164, 223));
    m_ui->widget->update();

    // Each button shows only when its bit is set; ask passes OK | Cancel, so OKAll stays hidden
    // there.
    m_ui->btnOK->setVisible(flags & OK);
    m_ui->btnOKAll->setVisible(flags & OKAll);
    m_ui->btnCancel->setVisible(flags & Cancel);

    // OKAll gets no images here; setButtonImages can supply them.
    m_ui->btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));

    // The slots carry Designer's auto-connect names but are wired to Clicked(),
    // the buttons' only click report; disconnect the automatic clicked() wiring.
    disconnect(m_ui->btnOK, &QPushButton::clicked, this, nullptr);
    disconnect(m_ui->btnOKAll, &QPushButton::clicked, this, nullptr);
    disconnect(m_ui->btnCancel, &QPushButton::clicked, this, nullptr);
    connect(m_ui->btnOK, &vlPushButton::Clicked, this, &vlMessageBox::on_btnOK_clicked);
    connect(m_ui->btnOKAll, &vlPushButton::Clicked, this, &vlMessageBox::on_btnOKAll_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlMessageBox::on_btnCancel_clicked);
}

vlMessageBox::~vlMessageBox() = default;

vlMessageBox::Answer vlMessageBox::ask(QWidget *parent, const QString &text)
{
    // Closing by Escape rejects without setting an answer, so the result is whatever m_answer held
    // when the box was built.
    vlMessageBox box(OK | Cancel, tr("Tips"), text, parent);
    box.exec();
    return box.answer();
}

vlMessageBox::Answer vlMessageBox::tell(QWidget *parent, const QString &text)
{
    vlMessageBox box(OK, tr("Tips"), text, parent);
    box.exec();
    return box.answer();
}

void vlMessageBox::setButtonImages(Button which, const QString &normalImage, const QString &hoverImage)
{
    // Any other value changes nothing.
    if (which == OK)
        m_ui->btnOK->setImages(normalImage, hoverImage);
    else if (which == OKAll)
        m_ui->btnOKAll->setImages(normalImage, hoverImage);
    else if (which == Cancel)
        m_ui->btnCancel->setImages(normalImage, hoverImage);
}

void vlMessageBox::on_btnOK_clicked()
{
    m_answer = Answer::OK;
    // OK and OKAll end the dialog accepted; Cancel ends it rejected.
    accept();
}

void vlMessageBox::on_btnOKAll_clicked()
{
    m_answer = Answer::OKAll;
    accept();
}

void vlMessageBox::on_btnCancel_clicked()
{
    m_answer = Answer::Cancel;
    reject();
}

void vlMessageBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the exposed rectangle is filled, and on every paint.
    painter.fillRect(event->rect(), QColor(235, 240, 247));
}
