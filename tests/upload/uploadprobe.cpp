// The real program, driven from outside for the crash test: once the window is
// logged in with an album chosen, the storage account known and photos in the
// list, it presses Upload, once. Every modal dialog is answered (message boxes
// OK, the others closed) and its text printed as "dialog: <name>: <text>";
// "run started" and "run ended" mark the run. The test kills it with SIGKILL
// or ends it with SIGTERM. A file "fill-disk" in the working folder makes the
// disk full for the program from then on (no file of it grows past the step
// log's size then), as a full disk or a quota would. VELMORA_LATE_ANSWER_MS
// shortens the wait before "none taken" is believed of a registration without
// an answer, as the tests' stand-in finishes nothing late unless told to.
// VELMORA_PROBE_DECLINE answers questions (message boxes with Cancel) with
// Cancel instead of OK.
//
// With VELMORA_PROBE_EDIT set it edits instead: it opens the editor on the
// first photo, turns it, waits for the draft and asks to close, and leaves
// the question "Save them?" open ("question open: <text>") for the test's
// SIGTERM.
#include "editor/vlCavas.h"
#include "photos/vlFileList.h"
#include "site/vlSession.h"
#include "ui/vlMainWnd.h"
#include "ui/vlProgram.h"
#include "upload/vlAlbumCheck.h"
#include "upload/vlUploadScheduler.h"
#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

void say(const QString &line)
{
    fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    fflush(stdout);
}

void answer(QWidget *modal)
{
    QStringList texts;
    for (const QLabel *label : modal->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    say(QStringLiteral("dialog: ") + modal->objectName() + QStringLiteral(": ")
        + texts.join(QLatin1Char(' ')));
    auto *box = qobject_cast<vlMessageBox *>(modal);
    const QWidget *cancel = box ? box->findChild<QWidget *>(QStringLiteral("btnCancel")) : nullptr;
    if (box && cancel && cancel->isVisible() && qEnvironmentVariableIsSet("VELMORA_PROBE_DECLINE"))
        box->on_btnCancel_clicked();
    else if (box)
        box->on_btnOK_clicked();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

// The edit mode's step for one tick.
void editTick(vlMainWnd *window, int &stage)
{
    QWidget *modal = QApplication::activeModalWidget();
    auto *editor = qobject_cast<vlCavas *>(modal);
    auto *box = qobject_cast<vlMessageBox *>(modal);
    if (modal && !editor && !(stage >= 3 && box)) {
        answer(modal);
        return;
    }
    vlFileList *list = window->photoList();
    if (stage == 0 && list->count() > 0) {
        stage = 1;
        // Not from inside this notification: the editor runs modally.
        QTimer::singleShot(0, window, [list] { emit list->sig_editNode(list->node(0), false); });
    } else if (stage == 1 && editor && editor->hasPhoto()) {
        stage = 2;
        editor->on_btnRight_clicked();
    } else if (stage == 2 && editor && !editor->draftPath().isEmpty()) {
        stage = 3;
        QTimer::singleShot(0, editor, [editor] { editor->on_btnCancel_clicked(); });
    } else if (stage == 3 && box) {
        stage = 4;
        say(QStringLiteral("question open: ") + box->findChild<QLabel *>(QStringLiteral("label"))->text());
    }
}

// The step log can take no further record, nor can any other file grow past it.
void fillDiskWhenAsked()
{
    static bool full = false;
    if (full || !QFile::exists(QStringLiteral("fill-disk")))
        return;
    full = true;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(QFileInfo(QStringLiteral("data/history.sqlite-steps")).size() + 10);
    setrlimit(RLIMIT_FSIZE, &limit);
    say(QStringLiteral("disk full"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int ms = qEnvironmentVariableIntValue("VELMORA_LATE_ANSWER_MS"); ms > 0)
        vlAlbumCheck::setLateAnswerMs(ms);
    return vlProgram::run(argc, argv, [](vlMainWnd *window) {
        auto *timer = new QTimer(window);
        timer->setInterval(20);
        if (!qEnvironmentVariableIsEmpty("VELMORA_PROBE_EDIT")) {
            QObject::connect(timer, &QTimer::timeout, window,
                             [window, stage = 0]() mutable { editTick(window, stage); });
            timer->start();
            return;
        }
        QObject::connect(timer, &QTimer::timeout, window, [window, pressed = false]() mutable {
            fillDiskWhenAsked();
            if (QWidget *modal = QApplication::activeModalWidget()) {
                answer(modal);
                return;
            }
            vlSession *session = window->session();
            if (!pressed) {
                if (!session->isLoggedIn() || !session->hasCurrentAlbum() || session->uploadInfo().isEmpty()
                    || window->photoList()->count() == 0)
                    return;
                pressed = true;
                say(QStringLiteral("run started"));
                // Not from inside this notification: the run may open dialogs.
                QTimer::singleShot(0, window, &vlMainWnd::slot_uploadFiles);
            }
        });
        // The run's own end, not a poll of its state: a short run may begin
        // and end between two ticks.
        QObject::connect(window->scheduler(), &vlUploadScheduler::sig_finished, window,
                         [] { say(QStringLiteral("run ended")); });
        timer->start();
    });
}
