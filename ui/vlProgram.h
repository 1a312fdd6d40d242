#pragma once

#include <functional>

class vlMainWnd;

// The program from start-up to shutdown: single instance, application object,
// pending update, folders, the main window and its event loop. `started` runs
// once the window is shown (a tool that drives the real program uses it).
namespace vlProgram {
int run(int argc, char *argv[], const std::function<void(vlMainWnd *)> &started = {});
}
