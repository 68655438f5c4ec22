// When the run started: the date new disks get as their date indexed and
// the time every listing is stamped with. Start-up reads the clock once
// and sets it.
#pragma once

#include <cstdint>

struct RunStart {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};
extern RunStart started;

// DOS packed form of the start date.
uint16_t startdate_packed();
// The clock's reading now as the start (a run without the banner).
void startnow();
