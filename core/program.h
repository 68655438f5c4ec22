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

// File-name defaulting (see names.cpp).
char* mergespec(const char* over, const char* base);
char* defname(char* typed, char* current, const char* dflt, bool freetyped, bool freecurrent);
