// The program as a whole: the main window, its start-up and its event loop.
#pragma once
#include "platform/platform.h"

namespace nemuris::app {

// Runs the program on the given platform until it ends; returns the process exit code.
int RunNemuris(platform::Platform& platform);

}  // namespace nemuris::app
