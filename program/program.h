// The cataloguer's start-up: the start date and time, and the steps that
// run before the configuration start-up.
#pragma once

#include <cstdint>

struct ProgramState {
    int startyear = 0, startmonth = 0, startday = 0;
    int starthour = 0, startminute = 0, startsecond = 0;
};
extern ProgramState prog;

// DOS packed form of the start date (the "date indexed" of new disks).
uint16_t startdate_packed();

// Start-up up to the configuration: screen mode, banner and pause, date
// check, default names, command line.
void startup(int argc, char** argv);
void choose_screen_mode();
void banner_pause();
bool date_is_sane();
void default_names();
void scan_command_line(int argc, char** argv);
