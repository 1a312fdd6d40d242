#include "editor/vlAddText.h"

#include <QColorDialog>
#include <QDateTime>
#include <QTextCursor>

namespace {
// Every keystroke re-applies colour and size to the whole text, which changes
// the text again; the guard keeps that from recursing.
bool g_inTextChange = false;
} // namespace

vlAddText::vlAddText(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    ui.setupUi(this);
    ui.widget->setButtons(vlTitleBar::Close);
    ui.widget->setBackground(QColor(25, 164, 223));
    ui.widget->setTitle(tr("add Text and Date"));
    connect(ui.widget, &vlTitleBar::Closed, this, &vlAddText::on_btnCancel_clicked);
    connect(ui.btnOk, &vlPushButton::Clicked, this, &vlAddText::on_btnOk_clicked);
    connect(ui.btnCancel, &vlPushButton::Clicked, this, &vlAddText::on_btnCancel_clicked);
    ui.btnOk->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    ui.btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                            QStringLiteral(":/Resources/cancel_hover.png"));
    ui.btnOk->setCursor(Qt::PointingHandCursor);
    ui.btnCancel->setCursor(Qt::PointingHandCursor);

    // "Insert Date" looks like a link.
    QPalette link = ui.lblInsertDate->palette();
    link.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 255));
    link.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0, 0, 255));
    link.setColor(QPalette::Disabled, QPalette::WindowText, QColor(106, 104, 100));
    ui.lblInsertDate->setPalette(link);
    QFont linkFont(QStringLiteral("宋体"), 9);
    linkFont.setUnderline(true);
    ui.lblInsertDate->setFont(linkFont);
    ui.lblInsertDate->setTextFormat(Qt::PlainText);

    QFont bold(QStringLiteral("Arial"), 10);
    bold.setWeight(QFont::Bold);
    ui.btnBold->setFont(bold);
    QFont underline = bold;
    underline.setUnderline(true);
    ui.btnUnderline->setFont(underline);
    QFont italic(QStringLiteral("宋体"), 10);
    italic.setWeight(QFont::Bold);
    italic.setItalic(true);
    ui.btnItaly->setFont(italic);

    ui.btnColor->setFocusPolicy(Qt::NoFocus);
    ui.btnColor->setAutoFillBackground(true);
    ui.btnColor->setPalette(QPalette(QColor(Qt::yellow)));
    ui.btnBold->setCheckable(true);
    ui.btnUnderline->setCheckable(true);
    ui.btnItaly->setCheckable(true);

    for (const char *size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        ui.cbxSize->addItem(QString::fromLatin1(size));

    connect(ui.cbxFont, &QFontComboBox::currentFontChanged, this, &vlAddText::slot_currentFontChanged);
    connect(ui.cbxSize, &QComboBox::currentIndexChanged, this, &vlAddText::slot_currentIndexChanged);
    connect(ui.lblInsertDate, &vlClickLabel::Clicked, this, &vlAddText::slot_InsertDate);
    connect(ui.textEdit, &QPlainTextEdit::textChanged, this, &vlAddText::slot_textChanged);

    QTextCharFormat colour;
    colour.setForeground(QBrush(m_color.isValid() ? m_color : QColor(Qt::black)));
    applyToAll(colour);
    ui.cbxSize->setCurrentIndex(6); // 16 points
}

void vlAddText::applyToAll(const QTextCharFormat &format)
{
    QTextCursor cursor(ui.textEdit->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    cursor.clearSelection();
    ui.textEdit->setTextCursor(cursor);
    // An empty field has nothing to select: the format is what typing starts with.
    ui.textEdit->mergeCurrentCharFormat(format);
}

void vlAddText::slot_currentFontChanged(const QFont &font)
{
    QTextCharFormat format = ui.textEdit->currentCharFormat();
    format.setFontFamilies({font.family()});
    applyToAll(format);
}

void vlAddText::slot_currentIndexChanged(int)
{
    bool ok = false;
    const int points = ui.cbxSize->currentText().toInt(&ok, 10);
    QTextCharFormat format = ui.textEdit->currentCharFormat();
    format.setFontPointSize(ok ? points : 0);
    applyToAll(format);
}

void vlAddText::on_btnBold_clicked()
{
    QTextCharFormat format = ui.textEdit->currentCharFormat();
    format.setFontWeight(ui.btnBold->isChecked() ? QFont::Bold : QFont::Normal);
    applyToAll(format);
}

void vlAddText::on_btnUnderline_clicked()
{
    QTextCharFormat format = ui.textEdit->currentCharFormat();
    format.setFontUnderline(ui.btnUnderline->isChecked());
    applyToAll(format);
}

void vlAddText::on_btnItaly_clicked()
{
    QTextCharFormat format = ui.textEdit->currentCharFormat();
    format.setFontItalic(ui.btnItaly->isChecked());
    applyToAll(format);
}

void vlAddText::on_btnColor_clicked()
{
    const QColor picked
        = QColorDialog::getColor(QColor(255, 255, 255), this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled pick keeps the colour there was, on the button and in the text.
    if (!picked.isValid())
        return;
    m_color = picked;
    QTextCharFormat format;
    format.setForeground(QBrush(m_color));
    applyToAll(format);
    ui.btnColor->setPalette(QPalette(m_color));
}

void vlAddText::slot_textChanged()
{
    if (g_inTextChange)
        return;
    g_inTextChange = true;
    QTextCharFormat format;
    format.setForeground(QBrush(m_color.isValid() ? m_color : QColor(Qt::black)));
    applyToAll(format);
    slot_currentIndexChanged(ui.cbxSize->currentIndex());
    g_inTextChange = false;
}

void vlAddText::slot_InsertDate()
{
    ui.textEdit->appendPlainText(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
}

void vlAddText::on_btnOk_clicked()
{
    m_font = ui.textEdit->currentCharFormat().font();
    m_text = ui.textEdit->toPlainText();
    const QColor shown = ui.btnColor->palette().color(QPalette::Window);
    emit sig_addText(m_text, m_font, shown);
    accept();
}

void vlAddText::on_btnCancel_clicked()
{
    reject();
}
