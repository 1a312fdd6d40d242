#pragma once

#include "ui_vlPlayer.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QTimer;
class vlFileNode;

// The slideshow: the photos of a list one after the other on a black area,
// maximized, with previous, play, pause, next and exit buttons and a speed box
// in seconds. The first photo comes after 1 s, the next ones at the chosen
// speed (3 s at first). Photos are held by guarded pointers: one removed from
// its list meanwhile shows black with no name, and the show goes on.
class vlPlayer : public QDialog
{
    Q_OBJECT
public:
    // Starts the timer; maximized as soon as it is shown.
    vlPlayer(QWidget *parent, const QList<QPointer<vlFileNode>> &nodes);

    // Position of the photo on screen in the list; -1 before the first.
    int currentIndex() const { return m_index; }
    QTimer *slideTimer() const { return m_timer; }

    // Tests reach the form's widgets through findChild by object name.

public slots:
    void slot_timeOut();
    void on_btnPre_clicked();
    void on_btnNext_clicked();
    void on_btnPlay_clicked();
    void on_btnPause_clicked();
    void on_cbxSpeed_textChanged(int index);
    void on_btnExit_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showCurrent();

    // The form is built without name-based auto-connection: every connection
    // is made in the constructor, the speed box's only after it is filled.
    Ui::vlPlayerClass m_ui;
    QList<QPointer<vlFileNode>> m_nodes;
    int m_index = -1;
    QTimer *m_timer = nullptr;
    bool m_firstTick = true;
};
