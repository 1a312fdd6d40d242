#include "vlModalDriver.h"

#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

void vlModalDriver::whenModal(Action action, int timeoutMs, QWidget *ignore)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> ignored(ignore);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, ignored, timeoutMs] {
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

bool vlModalDriver::clickButton(QWidget *dialog, const QString &buttonName)
{
    auto *button = dialog->findChild<vlPushButton *>(buttonName);
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    return true;
}

void vlModalDriver::answerMessageBox(const QString &buttonName, QString *shownText, int timeoutMs)
{
    whenModal(
        [buttonName, shownText](QWidget *modal) {
            if (shownText) {
                if (auto *label = modal->findChild<QLabel *>(QStringLiteral("label")))
                    *shownText = label->text();
            }
            if (buttonName == QLatin1String("Escape"))
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                clickButton(modal, buttonName);
        },
        timeoutMs);
}
