#pragma once

#include <QLabel>

// A label that acts as a link: a mouse release on it, or Space or Enter while
// it has the keyboard focus (it takes Tab), is reported as Clicked().
class vlClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit vlClickLabel(QWidget *parent = nullptr);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool keyboardFocus = false; // the focus came by the keyboard: the frame shows
};
