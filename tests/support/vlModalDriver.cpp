/*
 * Schedules actions on the next modal widget to appear. Each whenModal() call creates its own
 * child timer that polls every 5 ms, runs its action at most once and then deletes itself.
 * cancel(), which the destructor also runs, removes the timers still waiting.
 */
#include "vlModalDriver.h"

#include "widgets/vlPushButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

vlModalDriver::vlModalDriver(QObject *parent)
    : QObject(parent)
{
}

vlModalDriver::~vlModalDriver()
{
    cancel();
}

void vlModalDriver::whenModal(Action action, int timeoutMs, QWidget *ignore)
{
    // The timer is the driver's child: it dies with the driver, answer unused or not.
    auto *timer = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> ignored(ignore);
    timer->setInterval(5);
    // If the modal is the ignored widget or not yet visible, the timer keeps polling; past
    // timeoutMs it stops without running the action. The timer is stopped before the action runs,
    // so cancel() treats it as used.
    connect(timer, &QTimer::timeout, timer, [timer, clock, action, ignored, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != ignored.data() && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void vlModalDriver::answerMessageBox(const QString &buttonName, QString *shownText, int timeoutMs)
{
    whenModal(
        [buttonName, shownText](QWidget *modal) {
            if (shownText) {
                if (auto *label = modal->findChild<QLabel *>(QStringLiteral("label")))
                    *shownText = label->text();
            }
            // The name "Escape" sends the Escape key instead of a click; a button that is missing
            // or hidden is silently not clicked.
            if (buttonName == QLatin1String("Escape"))
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                clickButton(modal, buttonName);
        },
        timeoutMs);
}

void vlModalDriver::cancel()
{
    // A stopped timer is an answer already used (maybe running right now);
    // it deletes itself.
    for (QTimer *timer : findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        if (timer->isActive())
            delete timer;
    }
}

bool vlModalDriver::clickButton(QWidget *dialog, const QString &buttonName)
{
    auto *button = dialog->findChild<vlPushButton *>(buttonName);
    // A missing or hidden button gives false without a click; otherwise the click lands at the
    // button's centre.
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    return true;
}
