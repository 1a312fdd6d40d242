/*
 * Polls every 5 ms from construction. Whenever the active modal widget is a vlMessageBox, it
 * records that box's "label" text and calls its OK handler.
 */
#include "vlMessageBoxAnswerer.h"

#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QLabel>

vlMessageBoxAnswerer::vlMessageBoxAnswerer()
{
    connect(&timer, &QTimer::timeout, this, [this] {
        if (auto *box = qobject_cast<vlMessageBox *>(QApplication::activeModalWidget())) {
            texts.append(box->findChild<QLabel *>(QStringLiteral("label"))->text());
            box->on_btnOK_clicked();
        }
    });
    timer.start(5);
}
