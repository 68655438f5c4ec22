// Drive access: the drive check with its retry question, the choice of the
// two indexing drives, and the I command. The host's probe tells a drive
// that is not ready from one that does not exist, which is all the check
// needs; nothing here touches a drive beyond that probe.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "config/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"
#include "host/drives.h"

uint16_t filelimit() { return std::min(cfg.maxfiles, cat.cap_files); }
uint16_t subdirlimit() { return std::min(cfg.maxsubdirs, cat.cap_subdirs); }
uint16_t disklimit() { return std::min(cfg.maxdisks, cat.cap_disks); }

bool scancut = false;

void limitmsg(uint16_t limit, const char* what) {
    scancut = true;
    std::snprintf(msgbuf, sizeof msgbuf, "Reached limit of %d %s", limit, what);
    putmsg(msgbuf, 0);
}

void lowmemmsg() {
    scancut = true;
    putmsg("Almost out of memory, directory partially processed", 0);
}

int chkdrive(const char* path) {
    // A path without a drive letter names a host file, and the host's own
    // file system is always there.
    if (path[0] == '\0' || path[1] != ':') return 0;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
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
        std::snprintf(msgbuf, sizeof msgbuf, "Error reading drive %c:, is disk properly inserted?\n", letter);
        putmsg(msgbuf, MSG_NOWAIT);
        scrputs("Hit Y to retry, N to cancel operation: ", 1);
        if (yesno(2) == 0) return 1;
    }
}

void getdrives() {
    static const char* const which[2] = {"first", "second"};
    for (int slot = 0; slot < 2; ++slot) {
        char& letter = slot == 0 ? cfg.drive1 : cfg.drive2;
        for (;;) {
            scrputs("Enter ", 1);
            scrputs(which[slot], 1);
            scrputs(" disk drive to be used for diskette indexing? ", 1);
            uint8_t key = askkey(static_cast<uint8_t>(letter));
            // Only a letter is kept: a refused key must not become the
            // default offered when the question comes again.
            if (key >= 'A' && key <= 'Z') {
                letter = static_cast<char>(key);
                setdrive(slot, letter);
                break;
            }
            scrline("\nMust be a letter", 1);
        }
    }
    scrline("\nNote: this does not change the logged drive", 1);
    scrline("(the drive used for Get/Write if not explicitly specified).", 1);
}

void drivescmd() {
    getdrives();
    if (cfg.expert) return;
    // The menu stays on the screen: put the new letters into its lines.
    scrgoto(34, 7, 1);
    scrputc(static_cast<uint8_t>(cfg.drive1), 1);
    scrputs(", ", 1);
    scrputc(static_cast<uint8_t>(cfg.drive2), 1);
    const char first[2] = {cfg.drive1, '\0'};
    scrgoto(35, 8, 1);
    scrputhl(first);
}
