/*
 * Keeps the one start time that startnow fills and startdate_packed packs.
 */
#include "core/runstart.h"

#include "host/clock.h"

RunStart started;

uint16_t startdate_packed() {
    // Year 1990, month 3, day 15 give 5120 + 96 + 15 = 5231.
    return static_cast<uint16_t>((started.year - 1980) * 512 + started.month * 32 + started.day);
}

void startnow() {
    host::DateTime t = host::now();
    started = {t.year, t.month, t.day, t.hour, t.minute, t.second};
}
