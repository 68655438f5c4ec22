// Removing a disk from the catalogue with everything catalogued on it.
// deldisk relies on the table invariants: one disk's entries and directories
// form a single block, and a member always lies after its library file.
#include "core/maint.h"

#include <cstring>

#include "console/console.h"
#include "core/catalog.h"

int finddisk(const char* name) {
    for (uint16_t i = 0; i < cat.nv; ++i)
        if (std::memcmp(cat.disks[i].name, name, DISKNAME_LEN) == 0) return i;
    return -1;
}

void volumeline(const char* name, const char* word) {
    scrputs("Volume ", To::screen);
    scrfield(12, name, To::screen);
    scrputs(word, To::screen);
}

namespace {

void removefiles(uint16_t disk) {
    uint16_t removed = 0;
    // Closes the gap in place: with removed at 2, entry 7 moves to slot 5. The next entry reuses a
    // removed entry's slot, so its texts are freed first.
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
            // A member's dir is its library's entry index, and the library moved down by the same
            // count: with 4 removed, 10 becomes 6.
            if (ismember(entry)) entry.dir = static_cast<uint16_t>(entry.dir - removed);
        }
    }
    cat.nf = static_cast<uint16_t>(cat.nf - removed);
}

void removedirs(uint16_t disk) {
    uint16_t removed = 0, first = 0;
    // Starts past Root, which stays whichever disk goes.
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
            // Removing directories 3 and 4 makes first 3 and removed 2, so dir 5 becomes 3.
            // Members are skipped because their dir is an entry index.
            if (!ismember(entry) && entry.dir >= first) entry.dir = static_cast<uint16_t>(entry.dir - removed);
        }
        // These slots hold old copies of pointers that moved down or were freed; clearing them
        // leaves one owner for each path.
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
    scrnewline(To::screen);
    --cat.nv;
    // nv is already lowered, so i + 1 ends at the last old record.
    for (uint16_t i = disk; i < cat.nv; ++i) cat.disks[i] = cat.disks[i + 1];
    // Entries go first, so that removedirs finds none pointing into the removed directories.
    removefiles(disk);
    removedirs(disk);
    cat.unsaved = true;
    return 0;
}

