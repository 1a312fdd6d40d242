#pragma once

#include "ui_vlAddText.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class QTextCharFormat;

// The small dialog in which the user writes a caption or date stamp: family,
// size, colour, bold, underline and italic apply to the whole text, which the
// field previews. OK sends the text, the font and the colour the colour button
// shows.
class vlAddText : public QDialog
{
    Q_OBJECT
public:
    explicit vlAddText(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QFont textFont() const { return m_font; }
    QColor color() const { return m_color; }

    Ui::vlAddTextClass ui;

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

    QString m_text;
    QFont m_font;
    QColor m_color;
};
