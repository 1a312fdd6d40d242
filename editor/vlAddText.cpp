/*
 * A caption dialog in which every formatting control builds a character format and merges it over
 * the field's whole text through applyToAll, so each change restyles all of the text rather than a
 * selection. The chosen colour is kept in m_color and on the colour button's palette. Each edit of
 * the text re-applies that colour and the size box's size, and a flag stops the restyling's own
 * text change from recursing. setCaption loads an existing caption while the boxes' and the
 * field's signals are blocked. OK reads back the font, text and button colour, emits sig_addText
 * and accepts.
 */
#include "editor/vlAddText.h"

#include "ui_vlAddText.h"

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
    , m_ui(std::make_unique<Ui::vlAddTextClass>())
{
    // Frameless, so closing goes through the custom title bar widget set up below.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    m_ui->widget->setButtons(vlTitleBar::Close);
    m_ui->widget->setBackground(QColor(25, 164, 223));
    m_ui->widget->setTitle(tr("add Text and Date"));
    // Closing from the title bar is handled like Cancel.
    connect(m_ui->widget, &vlTitleBar::Closed, this, &vlAddText::on_btnCancel_clicked);
    connect(m_ui->btnOk, &vlPushButton::Clicked, this, &vlAddText::on_btnOk_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlAddText::on_btnCancel_clicked);
    m_ui->btnOk->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));
    m_ui->btnOk->setCursor(Qt::PointingHandCursor);
    m_ui->btnCancel->setCursor(Qt::PointingHandCursor);

    // "Insert Date" looks like a link.
    QPalette link = m_ui->lblInsertDate->palette();
    link.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 255));
    link.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0, 0, 255));
    link.setColor(QPalette::Disabled, QPalette::WindowText, QColor(106, 104, 100));
    m_ui->lblInsertDate->setPalette(link);
    QFont linkFont(QStringLiteral("宋体"), 9);
    linkFont.setUnderline(true);
    m_ui->lblInsertDate->setFont(linkFont);
    m_ui->lblInsertDate->setTextFormat(Qt::PlainText);

    QFont bold(QStringLiteral("Arial"), 10);
    bold.setWeight(QFont::Bold);
    m_ui->btnBold->setFont(bold);
    QFont underline = bold;
    underline.setUnderline(true);
    m_ui->btnUnderline->setFont(underline);
    QFont italic(QStringLiteral("宋体"), 10);
    italic.setWeight(QFont::Bold);
    italic.setItalic(true);
    m_ui->btnItaly->setFont(italic);

    m_ui->btnColor->setFocusPolicy(Qt::NoFocus);
    m_ui->btnColor->setAutoFillBackground(true);
    // The preview shows from the start the colour OK sends.
    m_color = QColor(Qt::yellow);
    showColour(m_color);
    m_ui->btnBold->setCheckable(true);
    m_ui->btnUnderline->setCheckable(true);
    m_ui->btnItaly->setCheckable(true);

    // The fixed sizes offered; setCaption appends any other size that a caption brings.
    for (const char *size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        m_ui->cbxSize->addItem(QString::fromLatin1(size));

    connect(m_ui->cbxFont, &QFontComboBox::currentFontChanged, this, &vlAddText::slot_currentFontChanged);
    connect(m_ui->cbxSize, &QComboBox::currentIndexChanged, this, &vlAddText::slot_currentIndexChanged);
    connect(m_ui->lblInsertDate, &vlClickLabel::Clicked, this, &vlAddText::slot_InsertDate);
    connect(m_ui->textEdit, &QPlainTextEdit::textChanged, this, &vlAddText::slot_textChanged);

    QTextCharFormat colour;
    colour.setForeground(QBrush(m_color));
    applyToAll(colour);
    // Index 6 of the list above is "16"; the change of index fires slot_currentIndexChanged, which
    // applies that size to the field.
    m_ui->cbxSize->setCurrentIndex(6); // 16 points
}

vlAddText::~vlAddText() = default;

void vlAddText::showColour(const QColor &colour)
{
    m_ui->btnColor->setPalette(QPalette(colour));
}

void vlAddText::setCaption(const QString &text, const QFont &font, const QColor &colour)
{
    // An invalid colour leaves the current colour on the button and in m_color.
    if (colour.isValid()) {
        m_color = colour;
        showColour(colour);
    }
    // The style buttons and boxes show the caption's font; the field gets it whole.
    m_ui->btnBold->setChecked(font.bold());
    m_ui->btnUnderline->setChecked(font.underline());
    m_ui->btnItaly->setChecked(font.italic());
    {
        // Blocked so that slot_currentFontChanged does not apply the family alone; the whole font
        // is applied at the end.
        const QSignalBlocker blockFont(m_ui->cbxFont);
        m_ui->cbxFont->setCurrentFont(font);
    }
    const QString points = QString::number(font.pointSize());
    {
        const QSignalBlocker blockSize(m_ui->cbxSize);
        // A size that is not listed is appended first, e.g. 13 pt adds "13" at the end of the
        // list, so it can be selected.
        if (m_ui->cbxSize->findText(points) < 0)
            m_ui->cbxSize->addItem(points);
        m_ui->cbxSize->setCurrentIndex(m_ui->cbxSize->findText(points));
    }
    // The blocker lasts to the end of the method, so neither setPlainText nor applyToAll starts
    // slot_textChanged.
    const QSignalBlocker blockText(m_ui->textEdit);
    m_ui->textEdit->setPlainText(text);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QBrush(m_color));
    applyToAll(format);
}

void vlAddText::applyToAll(const QTextCharFormat &format)
{
    // A cursor on the document selects all of it for the merge; it is then collapsed and given to
    // the field, so no selection stays visible.
    QTextCursor cursor(m_ui->textEdit->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    cursor.clearSelection();
    m_ui->textEdit->setTextCursor(cursor);
    // An empty field has nothing to select: the format is what typing starts with.
    m_ui->textEdit->mergeCurrentCharFormat(format);
}

void vlAddText::slot_currentFontChanged(const QFont &font)
{
    // It starts from the format at the cursor, so the size, weight and other attributes are kept
    // and only the family changes.
    QTextCharFormat format = m_ui->textEdit->currentCharFormat();
    format.setFontFamilies({font.family()});
    applyToAll(format);
}

void vlAddText::slot_currentIndexChanged(int)
{
    bool ok = false;
    // Text that is not a number sets a point size of 0.
    const int points = m_ui->cbxSize->currentText().toInt(&ok, 10);
    QTextCharFormat format = m_ui->textEdit->currentCharFormat();
    format.setFontPointSize(ok ? points : 0);
    applyToAll(format);
}

void vlAddText::on_btnBold_clicked()
{
    QTextCharFormat format = m_ui->textEdit->currentCharFormat();
    // The button's checked state is read after the click has toggled it.
    format.setFontWeight(m_ui->btnBold->isChecked() ? QFont::Bold : QFont::Normal);
    applyToAll(format);
}

void vlAddText::on_btnUnderline_clicked()
{
    QTextCharFormat format = m_ui->textEdit->currentCharFormat();
    format.setFontUnderline(m_ui->btnUnderline->isChecked());
    applyToAll(format);
}

void vlAddText::on_btnItaly_clicked()
{
    QTextCharFormat format = m_ui->textEdit->currentCharFormat();
    format.setFontItalic(m_ui->btnItaly->isChecked());
    applyToAll(format);
}

void vlAddText::on_btnColor_clicked()
{
    // The picker opens on white, not on the current colour.
    const QColor picked
        = QColorDialog::getColor(QColor(255, 255, 255), this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled pick keeps the colour there was, on the button and in the text.
    if (!picked.isValid())
        return;
    m_color = picked;
    QTextCharFormat format;
    format.setForeground(QBrush(m_color));
    applyToAll(format);
    showColour(m_color);
}

void vlAddText::slot_textChanged()
{
    // applyToAll changes the document's formatting, which fires textChanged again; that nested
    // call returns here.
    if (g_inTextChange)
        return;
    g_inTextChange = true;
    QTextCharFormat format;
    format.setForeground(QBrush(m_color));
    applyToAll(format);
    // The size from the box is merged in as well, so newly typed text gets it too.
    slot_currentIndexChanged(m_ui->cbxSize->currentIndex());
    g_inTextChange = false;
}

void vlAddText::slot_InsertDate()
{
    // The date goes onto a new paragraph, and the textChanged that follows gives it the colour and
    // size.
    m_ui->textEdit->appendPlainText(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
}

void vlAddText::on_btnOk_clicked()
{
    // The font is the format at the cursor, which applyToAll leaves at the end of the uniformly
    // styled text.
    m_font = m_ui->textEdit->currentCharFormat().font();
    m_text = m_ui->textEdit->toPlainText();
    // The button's palette, set by showColour, is where the colour is read back from.
    const QColor shown = m_ui->btnColor->palette().color(QPalette::Window);
    emit sig_addText(m_text, m_font, shown);
    accept();
}

void vlAddText::on_btnCancel_clicked()
{
    reject();
}
