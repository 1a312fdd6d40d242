#pragma once

#include "viewer/vlPhotoSequence.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

namespace Ui {
class vlPlayerClass;
}
class QTimer;
class vlFileNode;

// The slideshow: the photos of a list one after the other on a black area,
// maximized, with previous, play, pause, next and exit buttons and a speed box
// in seconds. The first photo comes after 1 s, the next ones at the chosen
// speed (3 s at first). Photos are held by guarded pointers: one removed from
// its list meanwhile shows black with no name, and the show goes on. Keys:
// Left and Right step, Space plays and pauses, Home and End go to the first
// and the last photo, Escape ends the show; no control takes them.
class vlPlayer : public QDialog
{
    Q_OBJECT
public:
    // Starts the timer; maximized as soon as it is shown.
    vlPlayer(QWidget *parent, const QList<QPointer<vlFileNode>> &nodes);
    ~vlPlayer() override;

    // Position of the photo on screen in the list; -1 before the first.
    int currentIndex() const { return m_photos.index(); }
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
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCurrent();
    // The speed box's value in milliseconds.
    int chosenInterval() const;

    // The form is built without name-based auto-connection: every connection
    // is made in the constructor, the speed box's only after it is filled.
    std::unique_ptr<Ui::vlPlayerClass> m_ui;
    vlPhotoSequence m_photos;
    QTimer *m_timer = nullptr;
    bool m_firstTick = true;
};
