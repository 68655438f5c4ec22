// Adding disks: the A command (catalogue disks), ^A (dummy entries: name and
// space only) and the whole-disk listing of ^D. Disks come alternately from
// the two indexing drives; a disk already catalogued can be replaced, and
// the comments and categories of the files found again move to the new copy.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/diskbuild.h"
#include "core/maint.h"
#include "core/limits.h"
#include "core/names.h"
#include "core/runstart.h"
#include "disks/disks.h"
#include "host/ascii.h"
#include "host/drives.h"

namespace {

constexpr uint16_t NONE = 0xFFFF;

// What comes after one disk: the next one (after the space-bar prompt), the
// same one again at once (a retry after a read error), or the end.
enum class Step { next, again, done };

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
            if (o.category != nullptr && !takename(n.category, strsave(o.category))) return false;
        }
    }
    return true;
}

bool iscommandcom(const filerec& f) {
    if (ismember(f)) return false;
    char name[9], ext[4];
    for (size_t i = 0; i < sizeof name; ++i) name[i] = host::upper(f.name[i]);
    for (size_t i = 0; i < sizeof ext; ++i) ext[i] = host::upper(f.ext[i]);
    return std::strcmp(name, "COMMAND") == 0 && std::strcmp(ext, "COM") == 0;
}

uint32_t bytes(uint16_t clusters, const host::FreeSpace& s) {
    uint64_t n = uint64_t{clusters} * s.sectors_per_cluster * s.bytes_per_sector;
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu));
}

// The menu for a disk without a label. Gives the name in `name`, or tells
// the caller to ask for the next disk (`next`) or to end the command.
Step labelmenu(const char* root, char name[12], bool& entered) {
    scrputs("No volume name found, enter\n    \fL\t - to write a label on the disk in drive ", To::screen);
    scrputc(static_cast<uint8_t>(root[0]), To::screen);
    scrline("\n    \fE\t - to enter a name to use without writing on disk", To::screen);
    scrline("    \fD\t - to list directory\n    \fENTER\t - to skip", To::screen);
    scrputs("Enter option L,E,D,ENTER: ", To::screen);
    uint8_t key = askkey(0xFF);
    if (key == 'D' || key == ctrlkey('D')) {
        ScreenListing screen;
        dkmifl(root, screen);
        name[0] = '\0';
        return Step::next;
    }
    if (key == 'E') {
        scrputs("Enter name for this disk: ", To::screen);
        HeapText typed(getname(DISKNAME_LEN + 1, 1));
        if (!typed && abortflag) return Step::done;
        if (!typed || typed.get()[0] == '\0') {
            name[0] = '\0';
            return Step::next;
        }
        padname(typed.get(), name);
        entered = true;
        return Step::next;
    }
    if (key == 'L') {
        HeapText label(putlabel(root));
        if (!label) return Step::done;
        std::memcpy(name, label.get(), DISKNAME_LEN + 1);
        return Step::next;
    }
    return Step::done;
}

// Null when there is room for one more disk; else the limit message,
// which has been shown.
const char* nodiskroom() {
    if (cat.nf >= filelimit()) return limitmsg(cfg.maxfiles, "files");
    if (cat.nv >= disklimit()) return limitmsg(cfg.maxdisks, "disks");
    return nullptr;
}

// Room for one more disk, then the space-bar prompt (not when listing,
// nor when the same disk is read again).
Step readytoadd(const char* root, bool show, bool prompt) {
    if (show) return Step::next;
    if (nodiskroom() != nullptr) return Step::done;
    if (!prompt) return Step::next;
    scrputs("\nHit SPACE bar to read next disk from drive ", To::screen);
    scrputc(static_cast<uint8_t>(root[0]), To::screen);
    scrputs(", any other key if done: ", To::screen);
    return askkey(0xFF) == ' ' ? Step::next : Step::done;
}

// The drive check and the space figures of the disk in it.
host::Drive* readspace(const char* root, host::FreeSpace& space) {
    if (chkdrive(root) != 0) return nullptr;
    host::Drive* drive = host::drive(root[0]);
    if (drive == nullptr || drive->probe(space) != host::DriveState::ready) {
        std::snprintf(msgbuf, sizeof msgbuf, "Invalid indexing drive mode letter %c:", root[0]);
        putmsg(msgbuf, 0);
        return nullptr;
    }
    return drive;
}

// The disk's name, from its label or from the label menu. An empty
// name asks for the next disk.
Step diskname(const char* label, const char* root, char name[12], bool& entered) {
    if (label != nullptr) {
        std::memcpy(name, label, DISKNAME_LEN + 1);
        return Step::next;
    }
    return labelmenu(root, name, entered);
}

// A disk of the same name is replaced only when the user agrees.
Step findreplaced(const char* name, uint16_t& replaced) {
    replaced = NONE;
    const int found = finddisk(name);
    if (found < 0) return Step::next;
    scrputs("This volume is already in the database, replace it (Y/N)? ", To::screen);
    if (!yesno(Offer::yes)) return Step::done;
    replaced = static_cast<uint16_t>(found);
    return Step::next;
}

// The disk record, its root marker and, unless a dummy
// entry is made, everything the walk finds, with the counts and the boot
// flag taken from what was recorded (so a disk cut short by a limit still
// gets true figures).
ScanEnd recorddisk(AddMode mode, const char* root, const char* name, const host::FreeSpace& space,
                   DiskBuilder& disk, const AddProgress& progress = {}) {
    diskrec& d = cat.disks[disk.disk()];
    std::memcpy(d.name, name, DISKNAME_LEN + 1);
    d.indexed = startdate_packed();
    d.total = bytes(space.total_clusters, space);
    d.free = bytes(space.avail_clusters, space);
    bool rooted = disk.addmarker(0) == ScanEnd::complete;
    if (mode == AddMode::dummy) {
        d.files = 1;
        d.subdirs = 0;
        d.boot = '?';
        return ScanEnd::complete;
    }
    brkflag = 0;
    CatalogueEntries entries(disk, progress);
    ScanEnd end = dkmifl(root, entries);
    if ((!rooted || brkflag) && end == ScanEnd::complete) end = ScanEnd::cut_short;
    uint16_t files = 0;
    d.boot = 'N';
    for (uint16_t i = disk.firstfile(); i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (!ismarker(f) || ismember(f)) ++files;
        if (d.boot == 'N' && iscommandcom(f)) d.boot = 'Y';
    }
    d.files = files;
    d.subdirs = static_cast<uint16_t>(cat.ns - disk.firstdir());
    return end;
}

// Replacing a disk: the old copy's comments and categories move to the new one, then
// the old copy goes. False when memory ran out (the command ends).
bool replacedisk(uint16_t replaced, uint16_t firstfile) {
    if (!carryover(replaced, firstfile)) {
        putmsg("Out of core in diskadd, in-core data for this disk garbaged", 0);
        return false;
    }
    char oldname[12];
    std::memcpy(oldname, cat.disks[replaced].name, sizeof oldname);
    if (deldisk(oldname, "replaced") != 0) putmsg("Internal error, unable to remove old disk from database", 0);
    return true;
}

// The low-memory notice after a disk.
void warnlowmemory() {
    int32_t left = memleft();
    if (left >= 4096) return;
    std::snprintf(msgbuf, sizeof msgbuf, "Warning, only %lu bytes of core left", static_cast<unsigned long>(left));
    putmsg(msgbuf, MSG_QUIET | MSG_NOWAIT);
}

// Reads one disk from the drive in `slot`. Step::next asks for the next disk;
// `prompt` false reads the disk without asking (a retry).
Step adddisk(AddMode mode, int& slot, bool prompt) {
    const bool show = mode == AddMode::list;
    const char* root = idrive.root[slot];
    if (readytoadd(root, show, prompt) == Step::done) return Step::done;
    host::FreeSpace space;
    host::Drive* drive = readspace(root, space);
    if (drive == nullptr) return Step::done;
    // A fresh page for what the disk shows.
    scrnewline(To::screen);
    screenlines = 1;
    // The label; a listing walks the disk and ends here.
    if (show) {
        showlabel(idrive.spec[slot]);
        brkflag = 0;
        ScreenListing screen;
        dkmifl(root, screen);
        return Step::done;
    }
    HeapText label(disklabel(idrive.spec[slot]));
    char name[12];
    bool entered = false;
    if (diskname(label.get(), root, name, entered) == Step::done) return Step::done;
    if (name[0] == '\0') return Step::next;
    scrputs("Volume name: ", To::screen);
    scrname(name, To::screen);
    scrnewline(To::screen);

    uint16_t replaced = NONE;
    if (findreplaced(name, replaced) == Step::done) return Step::done;
    DiskBuilder disk;
    ScanEnd end = recorddisk(mode, root, name, space, disk);
    // A sector that could not be read leaves a copy with holes in it: none
    // is kept, and the user may try the disk again.
    if (drive->read_failed()) {
        disk.rollback();
        return retrydrive(root[0]) ? Step::again : Step::done;
    }
    if (end != ScanEnd::complete && replaced != NONE) {
        // A new copy that is not whole must not replace the whole one.
        disk.rollback();
        putmsg("Disk only partly read, the copy in the database is kept", 0);
        return Step::done;
    }
    // The disk counts from here, and the catalogue is unsaved at once: the
    // new disk must not be lost without a warning at quit.
    disk.commit();
    cat.unsaved = true;
    if (replaced != NONE && !replacedisk(replaced, disk.firstfile())) return Step::done;
    // The next disk comes from the other drive, and a changer moves on.
    slot ^= 1;
    drive->disk_done();
    if (entered) scrline("Name used but not written to disk", To::screen);
    warnlowmemory();
    return Step::next;
}

}  // namespace

Added addunattended(char letter, const std::function<std::string()>& name, std::string& why,
                    const AddProgress& progress) {
    host::Drive* drive = host::drive(letter);
    host::FreeSpace space;
    if (drive == nullptr || drive->probe(space) != host::DriveState::ready) {
        why = drive ? drive->why_not_ready() : "no such drive";
        return Added::notready;
    }
    if (const char* full = nodiskroom()) {
        why = full;
        return Added::full;
    }
    const char root[4] = {letter, ':', '\\', '\0'};
    const char spec[7] = {letter, ':', '\\', '*', '.', '*', '\0'};
    char label[12];
    HeapText found(disklabel(spec));
    if (found) std::memcpy(label, found.get(), sizeof label);
    else padname(name().c_str(), label);
    const int same = finddisk(label);
    const uint16_t replaced = same < 0 ? NONE : static_cast<uint16_t>(same);
    DiskBuilder disk;
    ScanEnd end = recorddisk(AddMode::disks, root, label, space, disk, progress);
    if (drive->read_failed()) {
        disk.rollback();
        why = "a sector of the disk could not be read";
        return Added::unreadable;
    }
    if (end == ScanEnd::table_full || (end != ScanEnd::complete && replaced != NONE)) {
        // Nothing of a disk that is not whole: a limit stops the run, and a
        // copy in the catalogue stays as it was.
        disk.rollback();
        why = end == ScanEnd::table_full ? disk.limitreached() : "the disk could not be read whole";
        return end == ScanEnd::table_full ? Added::full : Added::unreadable;
    }
    disk.commit();
    cat.unsaved = true;
    if (replaced != NONE && !replacedisk(replaced, disk.firstfile())) {
        why = "not enough memory";
        return Added::unreadable;
    }
    drive->disk_done();
    return replaced != NONE ? Added::replaced : Added::added;
}

void diskadd(AddMode mode) {
    if (mode == AddMode::dummy) putmsg("Making dummy entries into database (file names not entered)", MSG_QUIET | MSG_NOWAIT);
    int slot = 0;
    for (Step step = Step::next; step != Step::done;) step = adddisk(mode, slot, step == Step::next);
}
