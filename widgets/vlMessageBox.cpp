#include "widgets/vlMessageBox.h"

#include <QPaintEvent>
#include <QPainter>

vlMessageBox::vlMessageBox(int flags, const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    // Messages may carry names from files or the site; none is markup.
    ui.label->setTextFormat(Qt::PlainText);
    ui.label->setText(text);
    ui.widget->setTitle(title);
    ui.widget->setButtons(flags & 0x07);
    ui.widget->setBackground(QColor(25, 164, 223));
    ui.widget->update();

    ui.btnOK->setVisible(flags & OK);
    ui.btnOKAll->setVisible(flags & OKAll);
    ui.btnCancel->setVisible(flags & Cancel);

    ui.btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    ui.btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                            QStringLiteral(":/Resources/cancel_hover.png"));

    // The slots carry Designer's auto-connect names but are wired to Clicked(),
    // the buttons' only click report; disconnect the automatic clicked() wiring.
    disconnect(ui.btnOK, &QPushButton::clicked, this, nullptr);
    disconnect(ui.btnOKAll, &QPushButton::clicked, this, nullptr);
    disconnect(ui.btnCancel, &QPushButton::clicked, this, nullptr);
    connect(ui.btnOK, &vlPushButton::Clicked, this, &vlMessageBox::on_btnOK_clicked);
    connect(ui.btnOKAll, &vlPushButton::Clicked, this, &vlMessageBox::on_btnOKAll_clicked);
    connect(ui.btnCancel, &vlPushButton::Clicked, this, &vlMessageBox::on_btnCancel_clicked);
}

void vlMessageBox::setButtonImages(int which, const QString &normalImage, const QString &hoverImage)
{
    if (which == OK)
        ui.btnOK->setImages(normalImage, hoverImage);
    else if (which == Cancel)
        ui.btnCancel->setImages(normalImage, hoverImage);
}

void vlMessageBox::on_btnOK_clicked()
{
    m_result = 0;
    accept();
}

void vlMessageBox::on_btnOKAll_clicked()
{
    m_result = 1;
    accept();
}

void vlMessageBox::on_btnCancel_clicked()
{
    m_result = 2;
    reject();
}

void vlMessageBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(235, 240, 247));
}
