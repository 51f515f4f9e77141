// The program itself, as each platform's entry point starts it. The entry point lives with its
// platform and the program above every area of it, so it is named here, below both.
#pragma once
#include "platform/platform.h"

namespace nemuris {

// Runs the program on the given platform until it ends; returns the process exit code.
int RunNemuris(platform::Platform& platform);

}  // namespace nemuris
