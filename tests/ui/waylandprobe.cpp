// The real program under a Wayland compositor: once its window is mapped and
// signed in, it drags the window by the tool panel, opens the selection dialog
// and then the editor on the photo it was started with, and says each step
// on standard output ("mapped: <what>", "system move asked: <granted>"); then
// it closes the window. A dialog it did not ask for is named and closed.
#include "editor/vlCavas.h"
#include "photos/vlFileList.h"
#include "photos/vlSelectFiles.h"
#include "site/vlSession.h"
#include "ui/vlMainWnd.h"
#include "ui/vlProgram.h"
#include "ui/vlToolPanel.h"
#include "widgets/vlWindowDrag.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString &line)
{
    fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    fflush(stdout);
}

bool mapped(QWidget *w)
{
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

void drag(QWidget *panel)
{
    const QPointF from(300, 10);
    const QPointF to = from + QPointF(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, from, panel->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    QMouseEvent move(QEvent::MouseMove, to, panel->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, panel->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
}

} // namespace

int main(int argc, char *argv[])
{
    vlWindowDrag::setSystemMoveObserver([](QWidget *, bool granted) {
        say(QStringLiteral("system move asked: ") + QLatin1String(granted ? "granted" : "declined"));
    });
    return vlProgram::run(argc, argv, [](vlMainWnd *window) {
        say(QStringLiteral("platform: ") + QGuiApplication::platformName());
        auto *timer = new QTimer(window);
        timer->setInterval(20);
        enum Step { Window, SignIn, Selection, Editor, Done };
        QObject::connect(
            timer, &QTimer::timeout, window, [window, step = Window, editorAsked = false]() mutable {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    const bool expected = (step == Selection && qobject_cast<vlSelectFiles *>(modal))
                        || (step == Editor && qobject_cast<vlCavas *>(modal));
                    if (expected && !mapped(modal))
                        return;
                    say((expected ? QStringLiteral("mapped: ") : QStringLiteral("unexpected dialog: "))
                        + QLatin1String(modal->metaObject()->className()));
                    if (expected)
                        step = Step(step + 1);
                    if (auto *dialog = qobject_cast<QDialog *>(modal))
                        dialog->reject();
                    else
                        modal->close();
                    return;
                }
                switch (step) {
                case Window:
                    if (!mapped(window))
                        return;
                    say(QStringLiteral("mapped: main window"));
                    drag(window->panel());
                    step = SignIn;
                    return;
                case SignIn:
                    if (!window->session()->isLoggedIn())
                        return;
                    say(QStringLiteral("signed in"));
                    step = Selection;
                    // Not from inside this tick: the dialog runs its own loop.
                    QTimer::singleShot(0, window, &vlMainWnd::slot_selectFiles);
                    return;
                case Selection:
                    return;
                case Editor:
                    // The photo comes from the command line, as "Open with" gives it.
                    if (!editorAsked && window->photoList()->count() == 1) {
                        editorAsked = true;
                        QTimer::singleShot(0, window, [window] {
                            window->slot_editNode(window->photoList()->node(0), false);
                        });
                    }
                    return;
                case Done:
                    step = Step(Done + 1);
                    window->close();
                    return;
                }
            });
        timer->start();
    });
}
