// Program-wide state of the cataloguer's main program: the file names, the
// start date and time, and the flags the commands share.
#pragma once

#include <cstdint>

struct ProgramState {
    char* cnfname = nullptr;      // full configuration file name
    char* dbname = nullptr;       // full database file name
    bool namegiven = false;       // command line named the database: next load asks nothing
    int startyear = 0, startmonth = 0, startday = 0;
    int starthour = 0, startminute = 0, startsecond = 0;
    bool nomarkers = false;       // the running command must not see directory markers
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

// File-name defaulting (see names.cpp).
char* mergespec(const char* over, const char* base);
char* defname(char* typed, char* current, const char* dflt, bool freetyped, bool freecurrent);
