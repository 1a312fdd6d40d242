#include "viewer/vlFullScreen.h"

#include "ui_vlFullScreen.h"

#include "viewer/vlFittedPicture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

vlFullScreen::vlFullScreen(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlFullScreenClass>())
    , m_picture(new vlFittedPicture(this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Full screen from its first showing. Shown by exec(), not here: Qt makes
    // a dialog modal only when exec() itself shows it. The screen's geometry
    // too, for a desktop without a window manager to apply the state.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
}

vlFullScreen::~vlFullScreen() = default;

void vlFullScreen::setImagePath(const QString &path)
{
    m_imagePath = path;
    m_picture->setPath(path);
}

void vlFullScreen::setPhotos(const QList<QPointer<vlFileNode>> &nodes, int index)
{
    m_photos = vlPhotoSequence(nodes, index);
    m_photosKnown = true;
    setImagePath(m_photos.path());
}

void vlFullScreen::step(int delta)
{
    if (!m_photosKnown) {
        m_photos = vlPhotoSequence::aroundListOf(parentWidget(), m_imagePath);
        m_photosKnown = true;
    }
    if (m_photos.count() < 2)
        return;
    m_photos.step(delta);
    // A photo that left the list, or whose file has gone, shows black.
    setImagePath(m_photos.path());
}

void vlFullScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void vlFullScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        step(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape closes
}

void vlFullScreen::wheelEvent(QWheelEvent *event)
{
    // One photo per notch (120), down for the next; finer wheels add up to one.
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        step(-notches);
    event->accept();
}

void vlFullScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_picture->paint(painter);
}
