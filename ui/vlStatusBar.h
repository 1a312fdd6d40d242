#pragma once

#include "ui_vlStatusBar.h"

#include <QWidget>

// The bottom band of the main window: the view-mode links "Small" and "Big" and
// the "Remove Selected" and "Remove All" links, wired by the main window.
class vlStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit vlStatusBar(QWidget *parent = nullptr);

    Ui::vlStatusBarClass ui;

protected:
    void paintEvent(QPaintEvent *event) override;
};
