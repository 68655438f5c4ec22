// Drive access: the drive check with its retry question. The host's probe
// tells a drive that is not ready from one that does not exist, which is
// all the check needs; nothing here touches a drive beyond that probe.
#include "console/drivecheck.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "host/ascii.h"
#include "host/drives.h"

bool retrydrive(char letter) {
    std::snprintf(msgbuf, sizeof msgbuf, "Error reading drive %c:, is disk properly inserted?\n", letter);
    putmsg(msgbuf, MSG_NOWAIT);
    scrputs("Hit Y to retry, N to cancel operation: ", To::screen);
    return yesno(Offer::none);
}

int chkdrive(const char* path) {
    // A path without a drive letter names a host file, and the host's own
    // file system is always there.
    if (path[0] == '\0' || path[1] != ':') return 0;
    char letter = host::upper(path[0]);
    host::Drive* drive = host::drive(letter);
    for (;;) {
        host::FreeSpace space;
        host::DriveState state = drive ? drive->probe(space) : host::DriveState::no_drive;
        if (state == host::DriveState::ready) return 0;
        if (state == host::DriveState::no_drive) {
            std::snprintf(msgbuf, sizeof msgbuf, "Invalid drive mode letter %c:", letter);
            putmsg(msgbuf, 0);
            return 1;
        }
        // What the drive is and why it cannot be read, in our own words,
        // before DOS's question.
        std::string why = drive->why_not_ready();
        if (!why.empty()) {
            std::snprintf(msgbuf, sizeof msgbuf, "%c: is %s", letter, why.c_str());
            scrline(msgbuf, To::screen);
        }
        if (!retrydrive(letter)) return 1;
    }
}
