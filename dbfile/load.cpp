// Loading a database file: dbread fills the tables from the file, getdkm is
// the G command around it (unsaved-data question, name, drive check, the
// messages).
//
// Counts are raised only as entries are stored, so whatever stops a load
// part way, the counts never cover an entry that was not read, and the
// discard frees exactly what was stored. Every index a record carries is
// checked against the tables before the record is taken: the rest of the
// program indexes the tables with them unchecked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"
#include "host/heap.h"
#include "console/drivecheck.h"
#include "host/files.h"

namespace {

uint16_t limit(uint16_t configured, uint16_t capacity) { return std::min(configured, capacity); }

void diskname_of(uint16_t disk, char out[12]) {
    if ((disk & DISK_MASK) < cat.nv)
        std::memcpy(out, cat.disks[disk & DISK_MASK].name, 12);
    else
        std::strcpy(out, "?");
}

// Notes the last complete record and the failing one for the message.
void note_failure(LoadReport& r, uint16_t index, size_t imagebytes) {
    if (index == 0) return;
    const filerec& good = cat.files[index - 1];
    const filerec& bad = cat.files[index];
    r.havegood = true;
    std::memcpy(r.goodname, good.name, 9);
    std::memcpy(r.goodext, good.ext, 4);
    diskname_of(good.disk, r.gooddisk);
    std::memcpy(r.badname, bad.name, 9);
    std::memcpy(r.badext, bad.ext, 4);
    // A record cut before its disk field names no disk.
    if (imagebytes >= 23)
        diskname_of(bad.disk, r.baddisk);
    else
        std::strcpy(r.baddisk, "?");
}

// Removing a disk takes out one block of subdirectories and one block of
// entries and renumbers what follows, so both tables must keep the disks
// in index order, and an entry may only point into its own disk.
bool subdir_ok(uint16_t index, uint16_t disk) {
    if (index == 0) return disk == 0;
    return disk < cat.nv && (index == 1 || disk >= cat.dirdisk[index - 1]);
}

// Checks an entry against the tables read before it. The tables are held
// here, so that storing an entry does not make them read again for the next.
struct EntryCheck {
    const filerec* files = cat.files;
    const uint16_t* dirdisk = cat.dirdisk;
    uint16_t nv = cat.nv, ns = cat.ns;

    bool ok(uint16_t index, const filerec& f) const {
        const uint16_t disk = diskof(f);
        if (disk >= nv || (index > 0 && disk < diskof(files[index - 1]))) return false;
        // A member names its library file, which always comes before it.
        if (ismember(f)) return f.dir < index && !ismember(files[f.dir]) && diskof(files[f.dir]) == disk;
        return f.dir < ns && (f.dir == 0 || dirdisk[f.dir] == disk);
    }
};

// A text line after its marker (see take_text). Out of line: its buffer
// would otherwise be set up again for every entry of the catalogue.
[[gnu::noinline]] LoadStatus take_line(dbf::DbIn& in, char** slot) {
    char text[dbf::MAXTEXT + 1];
    bool present = false;
    if (dbf::rd_text(in, present, text) != dbf::Line::ok) return LoadStatus::readerror;
    if (!present || text[0] == '\0') return LoadStatus::ok;
    *slot = strsave(text);
    return *slot != nullptr ? LoadStatus::ok : LoadStatus::nomemory;
}

// Reads a comment or category into *slot; empty texts stay null. Most
// entries have neither: their blank marker is taken here at once.
LoadStatus take_text(dbf::DbIn& in, char** slot) {
    if (in.skipbyte(' ')) return LoadStatus::ok;
    return take_line(in, slot);
}

LoadStatus read_all(dbf::DbIn& in, LoadReport& r) {
    bool release1 = false;
    LoadStatus status = dbhead(in, r, release1);
    if (status != LoadStatus::ok) return status;
    if (r.nv > limit(cfg.maxdisks, cat.cap_disks) || r.ns > limit(cfg.maxsubdirs, cat.cap_subdirs) ||
        r.nf > limit(cfg.maxfiles, cat.cap_files))
        return LoadStatus::toolarge;
    return dbbody(in, r, release1);
}

// Frees the buffer a load reads through on every way out.
struct ReadBuffer {
    uint8_t* bytes = static_cast<uint8_t*>(zalloc(dbf::READBUF_BYTES));
    ~ReadBuffer() { dkmfree(bytes); }
};

void show_failure(LoadStatus status, const LoadReport& r) {
    switch (status) {
        case LoadStatus::ok: return;
        case LoadStatus::notdb:
            std::snprintf(msgbuf, sizeof msgbuf, "%s is not a DISKOMAT database!", cat.dbname);
            putmsg(msgbuf, 0);
            return;
        case LoadStatus::toolarge:
            std::snprintf(msgbuf, sizeof msgbuf, "Database too large, has %d files, %d subdirectories, %d disks", r.nf,
                          r.ns, r.nv);
            putmsg(msgbuf, MSG_NOWAIT);
            putmsg("Configuration info must be changed to read this database.", MSG_QUIET);
            return;
        case LoadStatus::readerror:
            std::snprintf(msgbuf, sizeof msgbuf, "Error reading database, nv, ns, nf = %d, %d, %d.", r.lastdisk,
                          r.lastsub, r.lastfile);
            putmsg(msgbuf, 0);
            if (r.havegood) {
                std::snprintf(msgbuf, sizeof msgbuf, "Last good, first bad: %.8s.%.3s on %.11s and %.8s.%.3s on %.11s",
                              r.goodname, r.goodext, r.gooddisk, r.badname, r.badext, r.baddisk);
                putmsg(msgbuf, MSG_QUIET);
            }
            return;
        case LoadStatus::nomemory:
            putmsg("Out of core in routine getdkm, quit and restart recommended", 0);
            return;
    }
}

}  // namespace

LoadStatus dbhead(dbf::DbIn& in, LoadReport& r, bool& release1) {
    switch (dbf::rd_header(in, release1)) {
        case dbf::Header::eof: return LoadStatus::readerror;
        case dbf::Header::notdb: return LoadStatus::notdb;
        case dbf::Header::ok: break;
    }
    if (!dbf::rd_count(in, r.nv) || !dbf::rd_count(in, r.ns) || !dbf::rd_count(in, r.nf))
        return LoadStatus::readerror;
    return LoadStatus::ok;
}

LoadStatus dbbody(dbf::DbIn& in, LoadReport& r, bool release1) {
    if (r.nv > cat.cap_disks || r.ns > cat.cap_subdirs || r.nf > cat.cap_files) return LoadStatus::toolarge;
    // Every database holds at least Root.
    if (r.ns == 0) return LoadStatus::readerror;
    lwillfill(cat.files, size_t{r.nf} * sizeof(filerec));

    for (uint16_t i = 0; i < r.nv; ++i) {
        r.lastdisk = i;
        if (!dbf::rd_disk(in, cat.disks[i])) return LoadStatus::readerror;
        cat.nv = i + 1;
    }
    for (uint16_t i = 0; i < r.ns; ++i) {
        uint16_t disk = 0;
        char path[dbf::MAXTEXT + 1];
        if (dbf::rd_subdir(in, disk, path) != dbf::Line::ok || !subdir_ok(i, disk)) return LoadStatus::readerror;
        cat.dirpath[i] = strsave(path);
        if (cat.dirpath[i] == nullptr) return LoadStatus::nomemory;
        cat.dirdisk[i] = disk;
        cat.ns = i + 1;
        r.lastsub = i;
    }
    const EntryCheck check;
    for (uint16_t i = 0; i < r.nf; ++i) {
        r.lastfile = i;
        filerec& f = cat.files[i];
        f = filerec{};
        size_t got = dbf::rd_image(in, f);
        if (got != dbf::IMAGE_BYTES || !check.ok(i, f)) {
            note_failure(r, i, got);
            return LoadStatus::readerror;
        }
        cat.nf = i + 1;
        // Most entries have neither text: their blank markers go at once.
        if (in.skipbytes(' ', release1 ? 1 : 2)) continue;
        LoadStatus s = take_text(in, &f.comment);
        if (s == LoadStatus::ok && !release1) s = take_text(in, &f.category);
        if (s != LoadStatus::ok) {
            if (s == LoadStatus::readerror) note_failure(r, i, got);
            return s;
        }
    }
    return LoadStatus::ok;
}

LoadStatus dbsizedbody(dbf::DbIn& in, LoadReport& r, bool release1) {
    auto atleast1 = [](uint16_t n) { return std::max<uint16_t>(n, 1); };
    // Whatever the tables held goes without the screen's notice: no one
    // waits here for the memory of a catalogue read before.
    cat.nv = 0;
    // Tables large enough are used again: a search reads one catalogue
    // after another, and making them anew would clear them every time.
    if (tables_exist() && r.nf <= cat.cap_files && r.ns <= cat.cap_subdirs && r.nv <= cat.cap_disks) {
        freeall();
    } else {
        freetabs();
        if (!alloctabs(atleast1(r.nf), atleast1(r.ns), atleast1(r.nv))) return LoadStatus::nomemory;
    }
    return dbbody(in, r, release1);
}

bool dbdiscard() {
    // With no disks counted, clearing is silent: there is nothing the user
    // needs to wait for between the load's own messages.
    cat.nv = 0;
    freeall();
    initroot();
    if (cat.dirpath[0] != nullptr) return true;
    cat.ns = 0;
    return false;
}

LoadStatus dbread(dbf::DbIn& in, LoadReport& report) {
    LoadStatus status = read_all(in, report);
    if (status != LoadStatus::ok && !dbdiscard()) status = LoadStatus::nomemory;
    return status;
}

void getdkm() {
    if (!tables_exist()) return;
    if (cat.unsaved && cat.nv != 0) {
        putmsg("\nDatabase has not been saved, reading will destroy the in-memory data.\nDo you want to do this (Y/N)? ",
               MSG_NOWAIT);
        if (!yesno(Offer::no)) return;
    }
    if (!cat.namegiven) {
        scrputs("\nName of input file (default ", To::screen);
        scrputs(cat.dbname, To::screen);
        scrputs("), ", To::screen);
        scrputs("ESC to abort", To::screen);
        scrputs(":", To::screen);
        scrnewline(To::screen);
        HeapText typed(getname(FILENAME_ROOM, 1));
        if (!typed && abortflag) return;
        if (!takedbname(typed.get())) {
            putmsg("Out of core in routine getdkm, quit and restart recommended", 0);
            return;
        }
    }
    cat.namegiven = false;
    if (chkdrive(cat.dbname) != 0) return;

    std::unique_ptr<host::InFile> file = host::open_in(cat.dbname);
    if (!file) {
        std::snprintf(msgbuf, sizeof msgbuf, "File %s not found", cat.dbname);
        putmsg(msgbuf, 0);
        return;
    }
    freeall();
    // From here on the previous catalogue is gone whatever happens.
    ReadBuffer buffer;
    if (buffer.bytes == nullptr) {
        dbdiscard();
        show_failure(LoadStatus::nomemory, LoadReport{});
        return;
    }
    dbf::DbIn in(*file, buffer.bytes, dbf::READBUF_BYTES);
    std::snprintf(msgbuf, sizeof msgbuf, "\nLoading from %s...", cat.dbname);
    scrputs(msgbuf, To::screen);
    scrcursor(To::screen);

    LoadReport report;
    LoadStatus status = dbread(in, report);
    if (status != LoadStatus::ok) {
        show_failure(status, report);
        return;
    }
    rememberdbfile(cat.dbname);
    scrputs("\n\nReady", To::screen);
    cat.unsaved = false;
    cat.dbnamed = true;
}
