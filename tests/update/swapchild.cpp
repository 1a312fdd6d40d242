// A second program for the crash tests: runs the update dialog into a folder
// (the server settings come from ./system.ini) and dies with SIGKILL at a
// chosen step of putting the files in place, as a crash or a power cut would
// stop it. Without a step it runs to the end, or until the test kills it.
//
//     tst_vlUpdateSwap_child <kind> <target folder> [aside|place|commit <file name>]
#include "update/vlUpdate.h"
#include "update/vlUpdateSwap.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3)
        return 2;
    if (args.size() >= 5) {
        const QString step = args[3];
        const QString name = args[4];
        const vlUpdateSwap::Step wanted = step == QLatin1String("aside") ? vlUpdateSwap::BeforeAside
            : step == QLatin1String("place")                             ? vlUpdateSwap::BeforePlace
                                                                         : vlUpdateSwap::AfterCommit;
        vlUpdateSwap::setStepHook([wanted, name](vlUpdateSwap::Step s, const QString &n) {
            if (s == wanted && (s == vlUpdateSwap::AfterCommit || n == name))
                std::raise(SIGKILL);
        });
    }
    vlUpdate dlg(args[1], args[2]);
    QObject::connect(&dlg, &QDialog::finished, &app, [](int result) {
        std::printf("finished %d\n", result);
        std::fflush(stdout);
        QApplication::exit(result == QDialog::Accepted ? 0 : 1);
    });
    dlg.open();
    return QApplication::exec();
}
