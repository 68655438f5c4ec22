// The main menu's commands and the loop that dispatches them. program/ is
// the top floor: it ties every subsystem together and nothing includes it.
#pragma once

#include <cstdint>

#include "console/console.h"

// Runs the main loop until the user quits.
void mainloop();
// The statistics shown by D.
void statistics();
// Leaves the program: console restored, exit status 0.
[[noreturn]] void leave();
// What the program says on standard error as it ends: when the keys ran
// out, whether unsaved catalogue changes were lost.
void exitnote(ExitReason why);
