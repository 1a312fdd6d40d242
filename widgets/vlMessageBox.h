#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class vlMessageBoxClass;
}

// The program's frameless message box: a title bar without buttons, the text and
// up to three picture buttons. ask() and tell() are the usual questions and
// notices; a box with other buttons or pictures is made and run with exec(),
// which returns 1 for OK (or "OK all") and 0 for any other way of closing it.
class vlMessageBox : public QDialog
{
    Q_OBJECT
public:
    // The buttons shown, given to the constructor OR-ed with the title bar's
    // buttons (the bits below OK, as vlTitleBar::setButtons takes them).
    enum Button { OK = 0x08, Cancel = 0x10, OKAll = 0x20 };
    // How the box was closed: Cancel stands for the Cancel button, Escape and
    // any other way of closing it.
    enum class Answer { OK, OKAll, Cancel };
    Q_ENUM(Answer)

    vlMessageBox(int flags, const QString &title, const QString &text, QWidget *parent = nullptr);
    ~vlMessageBox() override;

    // A question titled "Tips" with OK and Cancel.
    static Answer ask(QWidget *parent, const QString &text);
    // A notice titled "Tips" with OK alone.
    static Answer tell(QWidget *parent, const QString &text);

    // Replaces the pictures of a button.
    void setButtonImages(Button which, const QString &normalImage, const QString &hoverImage);

    Answer answer() const { return m_answer; }

public slots:
    void on_btnOK_clicked();
    void on_btnOKAll_clicked();
    void on_btnCancel_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::vlMessageBoxClass> m_ui;
    Answer m_answer = Answer::Cancel;
};
