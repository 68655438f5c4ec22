// The cataloguer's start-up: the steps that run before the configuration
// start-up.
#pragma once

#include <cstdint>

#include "config/config.h"


// Start-up up to the configuration: screen mode, banner and pause, date
// check, default names, command line.
void startup(int argc, char** argv);
void choose_screen_mode();
void banner_pause();
bool date_is_sane();
void default_names();
void scan_command_line(int argc, char** argv);
// The configuration dialog in `mode`, then the database it names loaded
// when it says so (start-up, ^G).
void configure(ConfMode mode);
