#pragma once

#include <QString>

#include <functional>

class QTranslator;
class vlMainWnd;

// The program from start-up to shutdown: single instance, application object,
// pending update, folders, the main window and its event loop. `started` runs
// once the window is shown (a tool that drives the real program uses it).
namespace vlProgram {
int run(int argc, char *argv[], const std::function<void(vlMainWnd *)> &started = {});

// Loads `file` (the working directory's tr/velmora_zh.qm unless told) into
// `translator` and installs it (also when the file is missing, as the program
// always does). When it loaded, the whole window
// follows its language: the skin pictures with words, Qt's own texts (standard
// dialogs, context menus) from `qtTranslator`, and dates and numbers through
// the default locale. Returns whether it loaded.
bool installTranslation(QTranslator &translator, QTranslator &qtTranslator,
                        const QString &file = QStringLiteral("tr/velmora_zh.qm"));
} // namespace vlProgram
