#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

#include <memory>

namespace Ui {
class vlAddTextClass;
}
class QTextCharFormat;

// The small dialog in which the user writes a caption or date stamp: family,
// size, colour, bold, underline and italic apply to the whole text, which the
// field previews in the colour the colour button shows, which is the colour OK
// sends with the text and the font. Opened on a caption, it shows that
// caption's text, font and colour for changing.
class vlAddText : public QDialog
{
    Q_OBJECT
public:
    explicit vlAddText(QWidget *parent = nullptr);
    ~vlAddText() override;

    // Fills the dialog with a caption's text, font and colour.
    void setCaption(const QString &text, const QFont &font, const QColor &colour);

    QString text() const { return m_text; }
    QFont textFont() const { return m_font; }
    QColor color() const { return m_color; }

signals:
    void sig_addText(QString text, QFont f, QColor color);

public slots:
    void slot_currentFontChanged(const QFont &font);
    void slot_currentIndexChanged(int index);
    void slot_InsertDate();
    void slot_textChanged();
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_btnColor_clicked();
    void on_btnBold_clicked();
    void on_btnUnderline_clicked();
    void on_btnItaly_clicked();

private:
    void applyToAll(const QTextCharFormat &format);
    void showColour(const QColor &colour);

    std::unique_ptr<Ui::vlAddTextClass> m_ui;
    QString m_text;
    QFont m_font;
    QColor m_color;
};
