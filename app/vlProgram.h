#pragma once

#include <functional>

class QTranslator;
class vlMainWnd;

// The program from start-up to shutdown: single instance, application object,
// pending update, folders, the main window and its event loop. `started` runs
// once the window is shown (a tool that drives the real program uses it).
namespace vlProgram {
int run(int argc, char *argv[], const std::function<void(vlMainWnd *)> &started = {});

// Loads tr/velmora_zh.qm into `translator` and installs it (also when the file
// is missing, as the program always does); when it loaded, the skin pictures
// with words are shown in its language. Returns whether it loaded.
bool installTranslation(QTranslator &translator);
} // namespace vlProgram
