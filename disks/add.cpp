// Adding disks: the A command (catalogue disks), ^A (dummy entries: name and
// space only) and the whole-disk listing of ^D. Disks come alternately from
// the two indexing drives; a disk already catalogued can be replaced, and
// the comments and categories of the files found again move to the new copy.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/maint.h"
#include "core/program.h"
#include "disks/disks.h"
#include "host/drives.h"

namespace {

constexpr uint16_t NONE = 0xFFFF;

enum class Step { next, done };

// The directory of an entry: its own, or its library file's for a member.
const char* dirpathof(uint16_t index) {
    const filerec& f = cat.files[index];
    uint16_t dir = f.dir;
    if (ismember(f)) {
        if (f.dir >= cat.nf) return nullptr;
        dir = cat.files[f.dir].dir;
    }
    return dir < cat.ns ? cat.dirpath[dir] : nullptr;
}

// Whether the entry `added` of the new copy of a disk is the entry `old` of
// the disk it replaces, found again.
bool sameentry(uint16_t old, uint16_t added) {
    const filerec& a = cat.files[old];
    const filerec& b = cat.files[added];
    if (std::strcmp(a.name, b.name) != 0 || std::strcmp(a.ext, b.ext) != 0) return false;
    const char* pa = dirpathof(old);
    const char* pb = dirpathof(added);
    if (pa == nullptr || pb == nullptr || std::strcmp(pa, pb) != 0) return false;
    if (ismember(a) && ismember(b)) {
        const filerec& la = cat.files[a.dir];
        const filerec& lb = cat.files[b.dir];
        return std::strcmp(la.name, lb.name) == 0 && std::strcmp(la.ext, lb.ext) == 0;
    }
    if (ismember(a) != ismember(b)) return a.size == b.size && a.date == b.date;
    return true;
}

// Copies the comments and categories of disk `olddisk` onto the matching
// entries from `first` on. False when memory ran out.
bool carryover(uint16_t olddisk, uint16_t first) {
    for (uint16_t old = 0; old < first; ++old) {
        const filerec& o = cat.files[old];
        if (diskof(o) != olddisk || (o.comment == nullptr && o.category == nullptr)) continue;
        for (uint16_t added = first; added < cat.nf; ++added) {
            if (!sameentry(old, added)) continue;
            filerec& n = cat.files[added];
            if (n.comment == nullptr && o.comment != nullptr) {
                n.comment = strsave(o.comment);
                if (n.comment == nullptr) return false;
            }
            if (o.category != nullptr) {
                char* copy = strsave(o.category);
                if (copy == nullptr) return false;
                dkmfree(n.category);
                n.category = copy;
            }
        }
    }
    return true;
}

// Takes back the entries and subdirectories recorded from `firstfile` and
// `firstdir` on: a new copy of a disk that is not whole must not replace the
// whole one already in the catalogue.
void dropnewcopy(uint16_t firstfile, uint16_t firstdir) {
    while (cat.nf > firstfile) {
        filerec& f = cat.files[--cat.nf];
        freestr(&f.comment);
        freestr(&f.category);
    }
    while (cat.ns > firstdir) freestr(&cat.dirpath[--cat.ns]);
}

bool iscommandcom(const filerec& f) {
    if (ismember(f)) return false;
    char name[9], ext[4];
    for (size_t i = 0; i < sizeof name; ++i) name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.name[i])));
    for (size_t i = 0; i < sizeof ext; ++i) ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.ext[i])));
    return std::strcmp(name, "COMMAND") == 0 && std::strcmp(ext, "COM") == 0;
}

uint32_t bytes(uint16_t clusters, const host::FreeSpace& s) {
    uint64_t n = uint64_t{clusters} * s.sectors_per_cluster * s.bytes_per_sector;
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu));
}

// The menu for a disk without a label. Gives the name in `name`, or tells
// the caller to ask for the next disk (`next`) or to end the command.
Step labelmenu(const char* root, char name[12], bool& entered) {
    scrputs("No volume name found, enter\n    \fL\t - to write a label on the disk in drive ", 1);
    scrputc(static_cast<uint8_t>(root[0]), 1);
    scrline("\n    \fE\t - to enter a name to use without writing on disk", 1);
    scrline("    \fD\t - to list directory\n    \fENTER\t - to skip", 1);
    scrputs("Enter option L,E,D,ENTER: ", 1);
    uint8_t key = askkey(0xFF);
    if (key == 'D' || key == 4) {
        dkmifl(root, 1);
        name[0] = '\0';
        return Step::next;
    }
    if (key == 'E') {
        scrputs("Enter name for this disk: ", 1);
        char* typed = getname(DISKNAME_LEN + 1, 1);
        if (typed == nullptr && abortflag) return Step::done;
        if (typed == nullptr || typed[0] == '\0') {
            dkmfree(typed);
            name[0] = '\0';
            return Step::next;
        }
        padname(typed, name);
        dkmfree(typed);
        entered = true;
        return Step::next;
    }
    if (key == 'L') {
        char* label = putlabel(root);
        if (label == nullptr) return Step::done;
        std::memcpy(name, label, DISKNAME_LEN + 1);
        dkmfree(label);
        return Step::next;
    }
    return Step::done;
}

// Reads one disk from the drive in `slot`. Step::next asks for the next disk.
Step adddisk(int mode, int& slot) {
    const bool show = mode == ADD_LIST;
    const char* root = idrive.root[slot];
    if (!show) {
        if (cat.nf >= filelimit()) {
            limitmsg(cfg.maxfiles, "files");
            return Step::done;
        }
        if (cat.nv >= disklimit()) {
            limitmsg(cfg.maxdisks, "disks");
            return Step::done;
        }
        scrputs("\nHit SPACE bar to read next disk from drive ", 1);
        scrputc(static_cast<uint8_t>(root[0]), 1);
        scrputs(", any other key if done: ", 1);
        if (askkey(0xFF) != ' ') return Step::done;
    }
    if (chkdrive(root) != 0) return Step::done;
    host::Drive* drive = host::drive(root[0]);
    host::FreeSpace space;
    if (drive == nullptr || drive->probe(space) != host::DriveState::ready) {
        std::snprintf(msgbuf, sizeof msgbuf, "Invalid indexing drive mode letter %c:", root[0]);
        putmsg(msgbuf, 0);
        return Step::done;
    }
    scrnewline(1);
    screenlines = 1;
    char* label = FILEDIRX(idrive.spec[slot], FD_LABEL, show);
    if (show) {
        brkflag = 0;
        dkmifl(root, 1);
        return Step::done;
    }

    char name[12];
    bool entered = false;
    if (label != nullptr) {
        std::memcpy(name, label, DISKNAME_LEN + 1);
        dkmfree(label);
    } else {
        if (labelmenu(root, name, entered) == Step::done) return Step::done;
        if (name[0] == '\0') return Step::next;
    }
    scrputs("Volume name: ", 1);
    scrname(name, 1);
    scrnewline(1);

    const uint16_t firstfile = cat.nf, firstdir = cat.ns;
    uint16_t replaced = NONE;
    for (uint16_t i = 0; i < cat.nv; ++i) {
        if (std::memcmp(cat.disks[i].name, name, DISKNAME_LEN) != 0) continue;
        scrputs("This volume is already in the database, replace it (Y/N)? ", 1);
        if (yesno(1) != 1) return Step::done;
        replaced = i;
        break;
    }

    diskrec& d = cat.disks[cat.nv];
    std::memcpy(d.name, name, DISKNAME_LEN + 1);
    d.indexed = startdate_packed();
    d.total = bytes(space.total_clusters, space);
    d.free = bytes(space.avail_clusters, space);
    curdir = 0;
    putmarker(0);
    if (mode == ADD_DUMMY) {
        d.files = 1;
        d.subdirs = 0;
        d.boot = '?';
    } else {
        brkflag = 0;
        scancut = false;
        dkmifl(root, 0);
        if (replaced != NONE && (scancut || brkflag)) {
            dropnewcopy(firstfile, firstdir);
            putmsg("Disk only partly read, the copy in the database is kept", 0);
            return Step::done;
        }
        // Counted from what is there, so a disk cut short by a limit (its
        // root marker dropped, say) still gets true figures.
        uint16_t files = 0;
        d.boot = 'N';
        for (uint16_t i = firstfile; i < cat.nf; ++i) {
            const filerec& f = cat.files[i];
            if (!ismarker(f) || ismember(f)) ++files;
            if (d.boot == 'N' && iscommandcom(f)) d.boot = 'Y';
        }
        d.files = files;
        d.subdirs = static_cast<uint16_t>(cat.ns - firstdir);
    }
    ++cat.nv;
    // Set before anything else can end the command: the new disk is in the
    // catalogue now and must not be lost without a warning at quit.
    cat.unsaved = true;

    if (replaced != NONE) {
        if (!carryover(replaced, firstfile)) {
            putmsg("Out of core in diskadd, in-core data for this disk garbaged", 0);
            return Step::done;
        }
        char oldname[12];
        std::memcpy(oldname, cat.disks[replaced].name, sizeof oldname);
        if (deldisk(oldname, "replaced") != 0)
            putmsg("Internal error, unable to remove old disk from database", 0);
    }
    slot ^= 1;
    if (drive != nullptr) drive->disk_done();
    if (entered) scrline("Name used but not written to disk", 1);
    int32_t left = memleft();
    if (left < 4096) {
        std::snprintf(msgbuf, sizeof msgbuf, "Warning, only %lu bytes of core left", static_cast<unsigned long>(left));
        putmsg(msgbuf, MSG_QUIET | MSG_NOWAIT);
    }
    return Step::next;
}

}  // namespace

void diskadd(int mode) {
    if (mode == ADD_DUMMY) putmsg("Making dummy entries into database (file names not entered)", MSG_QUIET | MSG_NOWAIT);
    int slot = 0;
    while (adddisk(mode, slot) == Step::next) {
    }
}
