#pragma once

#include <QLabel>

// A label that reports a mouse release on it as Clicked().
class vlClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit vlClickLabel(QWidget *parent = nullptr);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
