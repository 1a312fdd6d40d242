#include "widgets/vlPlacement.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void vlPlacement::over(QWidget *dialog, QWidget *anchor, int fromTop)
{
    if (!dialog || !anchor)
        return;
    dialog->winId(); // the native window, to set its transient parent now
    QWidget *top = anchor->window();
    if (dialog->windowHandle() && top->windowHandle() && top != dialog)
        dialog->windowHandle()->setTransientParent(top->windowHandle());
    // Otherwise the compositor puts a transient window by its parent.
    if (!programPlacesWindows())
        return;
    const QPoint centre = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2));
    const int y
        = fromTop >= 0 ? anchor->mapToGlobal(QPoint(0, 0)).y() + fromTop : centre.y() - dialog->height() / 2;
    dialog->move(centre.x() - dialog->width() / 2, y);
}

bool vlPlacement::programPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
