// The maintenance commands of the main menu that change the catalogue
// without reading a disk's files: remove disks (R), clear everything (^R),
// rename a disk (N, ^N), and the choice of the indexing drives (I).
#include "program/maintcmds.h"

#include <cstring>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/maint.h"
#include "core/settings.h"
#include "disks/disks.h"

namespace {

// Reads a disk name of at most 11 characters, padded; false on an empty or
// aborted entry.
bool readdiskname(NameCase typed, char out[12]) {
    HeapText text(getname(12, typed == NameCase::upper ? 1 : 0));
    if (!text) return false;
    padname(text.get(), out);
    return true;
}

}  // namespace

void removecmd() {
    for (;;) {
        scrputs("\nHit \fSPACE\t to read volume name from disk drive ", To::screen);
        scrputc(static_cast<uint8_t>(idrive.root[0][0]), To::screen);
        scrputs(", \fE\t to enter by\nhand (\f^E\t mixed case), or \fENTER\t to return to main menu: ", To::screen);
        uint8_t key = askkey(0xFF);
        if (key == KEY_ENTER || key == KEY_ESC) return;
        if (key == ' ') {
            if (chkdrive(idrive.root[0]) != 0) continue;
            HeapText label(disklabel(idrive.spec[0]));
            if (!label) {
                scrputs("No volume name found\n", To::screen);
            } else if (deldisk(label.get(), "deleted") == 1) {
                volumeline(label.get(), "not found in database\n");
            }
            continue;
        }
        if (key == 'E' || key == ctrlkey('E')) {
            scrputs("Enter name of volume to remove: ", To::screen);
            char name[12];
            if (!readdiskname(key == 'E' ? NameCase::upper : NameCase::mixed, name)) return;
            if (deldisk(name, "deleted") == 1) volumeline(name, "not found in database\n");
            continue;
        }
        what(MSG_NOWAIT);
        return;
    }
}

void clearcmd() {
    if (cat.unsaved) putmsg("Warning: in-memory data has not been saved to disk\n", MSG_NOWAIT);
    scrputs("\nClear database in memory? ", To::screen);
    if (yesno(cat.unsaved ? Offer::no : Offer::yes)) {
        freeall();
        initroot();
    }
}

void renamecmd(NameCase typed) {
    scrputs("\nEnter old disk name: \n", To::screen);
    char oldname[12];
    if (!readdiskname(typed, oldname)) return;
    int disk = finddisk(oldname);
    if (disk < 0) {
        putmsg("Not found in database", MSG_QUIET | MSG_NOWAIT);
        return;
    }
    scrputs("Enter new disk name: ", To::screen);
    char newname[12];
    if (!readdiskname(typed, newname)) return;
    if (finddisk(newname) >= 0) {
        putmsg("That name already exists in the database", MSG_QUIET | MSG_NOWAIT);
        return;
    }
    std::memcpy(cat.disks[disk].name, newname, sizeof newname);
    scrputs("Name changed to ", To::screen);
    scrputs(newname, To::screen);
    scrputs(" in database.\n", To::screen);
    cat.unsaved = true;
}

void drivescmd() {
    getdrives();
    if (cfg.expert) return;
    // The menu stays on the screen: put the new letters into its lines.
    scrgoto(34, 7, To::screen);
    scrputc(static_cast<uint8_t>(cfg.drive1), To::screen);
    scrputs(", ", To::screen);
    scrputc(static_cast<uint8_t>(cfg.drive2), To::screen);
    const char first[2] = {cfg.drive1, '\0'};
    scrgoto(35, 8, To::screen);
    scrputhl(first);
}
