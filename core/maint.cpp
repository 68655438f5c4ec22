// Maintenance commands that change the catalogue without reading a disk's
// files: remove disks (R), clear everything (^R), rename a disk (N, ^N).
// deldisk relies on the table invariants: one disk's entries and directories
// form a single block, and a member always lies after its library file.
#include "core/maint.h"

#include <cstring>

#include "config/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"

namespace {

int finddisk(const char* name) {
    for (uint16_t i = 0; i < cat.nv; ++i)
        if (std::memcmp(cat.disks[i].name, name, DISKNAME_LEN) == 0) return i;
    return -1;
}

void volumeline(const char* name, const char* word) {
    scrputs("Volume ", 1);
    scrfield(12, name, 1);
    scrputs(word, 1);
}

// Reads a disk name of at most 11 characters, padded; false on an empty or
// aborted entry.
bool readdiskname(int upcase, char out[12]) {
    char* typed = getname(12, upcase);
    if (typed == nullptr) return false;
    padname(typed, out);
    dkmfree(typed);
    return true;
}

void removefiles(uint16_t disk) {
    uint16_t removed = 0;
    for (uint16_t i = 0; i < cat.nf; ++i) {
        filerec& entry = cat.files[i - removed];
        entry = cat.files[i];
        uint16_t d = diskof(entry);
        if (d == disk) {
            freestr(&entry.comment);
            freestr(&entry.category);
            ++removed;
        } else if (d > disk) {
            entry.disk = static_cast<uint16_t>(entry.disk - 1);   // bit 15 stays
            if (ismember(entry)) entry.dir = static_cast<uint16_t>(entry.dir - removed);
        }
    }
    cat.nf = static_cast<uint16_t>(cat.nf - removed);
}

void removedirs(uint16_t disk) {
    uint16_t removed = 0, first = 0;
    for (uint16_t i = 1; i < cat.ns; ++i) {
        uint16_t to = static_cast<uint16_t>(i - removed);
        cat.dirpath[to] = cat.dirpath[i];
        cat.dirdisk[to] = cat.dirdisk[i];
        if (cat.dirdisk[to] == disk) {
            freestr(&cat.dirpath[to]);
            if (removed == 0) first = i;
            ++removed;
        } else if (cat.dirdisk[to] > disk) {
            --cat.dirdisk[to];
        }
    }
    if (removed > 0) {
        for (uint16_t i = 0; i < cat.nf; ++i) {
            filerec& entry = cat.files[i];
            if (!ismember(entry) && entry.dir >= first) entry.dir = static_cast<uint16_t>(entry.dir - removed);
        }
        for (uint16_t i = static_cast<uint16_t>(cat.ns - removed); i < cat.ns; ++i) cat.dirpath[i] = nullptr;
    }
    cat.ns = static_cast<uint16_t>(cat.ns - removed);
}

}  // namespace

int deldisk(const char* name, const char* word) {
    int found = finddisk(name);
    if (found < 0) return 1;
    auto disk = static_cast<uint16_t>(found);
    volumeline(cat.disks[disk].name, word);
    scrnewline(1);
    --cat.nv;
    for (uint16_t i = disk; i < cat.nv; ++i) cat.disks[i] = cat.disks[i + 1];
    removefiles(disk);
    removedirs(disk);
    cat.unsaved = true;
    return 0;
}

void removecmd() {
    for (;;) {
        scrputs("\nHit \fSPACE\t to read volume name from disk drive ", 1);
        scrputc(static_cast<uint8_t>(idrive.root[0][0]), 1);
        scrputs(", \fE\t to enter by\nhand (\f^E\t mixed case), or \fENTER\t to return to main menu: ", 1);
        uint8_t key = askkey(0xFF);
        if (key == KEY_ENTER || key == KEY_ESC) return;
        if (key == ' ') {
            if (chkdrive(idrive.root[0]) != 0) continue;
            char* label = FILEDIRX(idrive.spec[0], FD_LABEL, 0);
            if (label == nullptr) {
                scrputs("No volume name found\n", 1);
            } else {
                if (deldisk(label, "deleted") == 1) {
                    volumeline(label, "not found in database\n");
                }
                dkmfree(label);
            }
            continue;
        }
        if (key == 'E' || key == 'E' - 64) {
            scrputs("Enter name of volume to remove: ", 1);
            char name[12];
            if (!readdiskname(key == 'E', name)) return;
            if (deldisk(name, "deleted") == 1) volumeline(name, "not found in database\n");
            continue;
        }
        what(MSG_NOWAIT);
        return;
    }
}

void clearcmd() {
    if (cat.unsaved) putmsg("Warning: in-memory data has not been saved to disk\n", MSG_NOWAIT);
    scrputs("\nClear database in memory? ", 1);
    if (yesno(cat.unsaved ? 0 : 1) == 1) {
        freeall();
        initroot();
    }
}

void renamecmd(int upcase) {
    scrputs("\nEnter old disk name: \n", 1);
    char oldname[12];
    if (!readdiskname(upcase, oldname)) return;
    int disk = finddisk(oldname);
    if (disk < 0) {
        putmsg("Not found in database", MSG_QUIET | MSG_NOWAIT);
        return;
    }
    scrputs("Enter new disk name: ", 1);
    char newname[12];
    if (!readdiskname(upcase, newname)) return;
    if (finddisk(newname) >= 0) {
        putmsg("That name already exists in the database", MSG_QUIET | MSG_NOWAIT);
        return;
    }
    std::memcpy(cat.disks[disk].name, newname, sizeof newname);
    scrputs("Name changed to ", 1);
    scrputs(newname, 1);
    scrputs(" in database.\n", 1);
    cat.unsaved = true;
}
