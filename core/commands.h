// The main menu's commands and the loop that dispatches them.
#pragma once

#include <cstdint>

// Runs the main loop until the user quits.
void mainloop();
// The statistics shown by D.
void statistics();
// Leaves the program: console restored, exit status 0.
[[noreturn]] void leave();
