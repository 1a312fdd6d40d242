// The real program for the "Open with" test: prints the photo list's files
// whenever the list changes ("list: <path>|<path>", with the activation token
// the program then holds in its environment as "token: <token>"), and the text
// of every dialog ("dialog: <text>"), which it answers with OK.
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "ui/vlMainWnd.h"
#include "ui/vlProgram.h"
#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return vlProgram::run(argc, argv, [](vlMainWnd *window) {
        say(QStringLiteral("started"));
        vlFileList *list = window->photoList();
        QObject::connect(list, &vlFileList::sig_countChanged, window, [list] {
            QStringList paths;
            for (const auto &node : list->allNodes())
                paths.append(node->sourcePath());
            say(QStringLiteral("list: ") + paths.join(QLatin1Char('|')));
            say(QStringLiteral("token: ") + qEnvironmentVariable("XDG_ACTIVATION_TOKEN"));
        });
        auto *timer = new QTimer(window);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, window, [] {
            auto *box = qobject_cast<vlMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QStringList texts;
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    texts.append(label->text());
            }
            say(QStringLiteral("dialog: ")
                + texts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char('|')));
            box->on_btnOK_clicked();
        });
        timer->start();
    });
}
