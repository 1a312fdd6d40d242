#include "viewer/vlFullScreen.h"

#include "viewer/vlFittedPicture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

vlFullScreen::vlFullScreen(QWidget *parent)
    : QDialog(parent)
    , m_picture(new vlFittedPicture(this))
{
    m_ui.setupUi(this);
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

void vlFullScreen::setImagePath(const QString &path)
{
    m_imagePath = path;
    m_picture->setPath(path);
}

void vlFullScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void vlFullScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_picture->paint(painter);
}
