/*
 * Takes the smaller of the setting and the allocated table as each limit, and words the messages:
 * maxfiles 5000 with cap_files 3000 gives 3000, so a higher setting adds no room.
 */
#include "core/limits.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"

uint16_t filelimit() { return std::min(cfg.maxfiles, cat.cap_files); }
uint16_t subdirlimit() { return std::min(cfg.maxsubdirs, cat.cap_subdirs); }
uint16_t disklimit() { return std::min(cfg.maxdisks, cat.cap_disks); }

const char* limitmsg(uint16_t limit, const char* what) {
    std::snprintf(msgbuf, sizeof msgbuf, "Reached limit of %d %s", limit, what);
    putmsg(msgbuf, 0);
    return msgbuf;
}

void lowmemmsg() { putmsg("Almost out of memory, directory partially processed", 0); }
