/*
 * Appends one disk's entries to the shared tables in `cat`, writing each at the current count and
 * then raising that count. The constructor notes where the counts stood, and adddir sets the
 * directory that later addfile calls use. At the end commit counts the disk, while rollback frees
 * everything above the noted counts.
 */
#include "core/diskbuild.h"

#include <cstring>

#include "core/settings.h"

namespace {

// Low memory ends what is being read, after the notice.
ScanEnd memorycheck() {
    if (memleft() >= 4096) return ScanEnd::complete;
    lowmemmsg();
    return ScanEnd::cut_short;
}

filerec& nextentry(uint16_t disk, uint16_t dir) {
    filerec& f = cat.files[cat.nf];
    // The slot may still hold a stale copy left by deldisk, whose text pointers belong to a moved
    // entry, so it is overwritten without freeing them.
    f = filerec{};
    f.disk = disk;
    f.dir = dir;
    return f;
}

}  // namespace

DiskBuilder::DiskBuilder() : disk_(cat.nv), firstfile_(cat.nf), firstdir_(cat.ns) {}

void DiskBuilder::reached(uint16_t configured, const char* what) {
    // limitmsg returns a shared buffer, so the string keeps its own copy.
    limit_ = limitmsg(configured, what);
}

bool DiskBuilder::roomfor(uint16_t count, uint16_t limit, uint16_t configured, const char* what) {
    if (count < limit) return true;
    reached(configured, what);
    return false;
}

bool DiskBuilder::countfile() {
    if (++cat.nf < filelimit()) return true;
    // With a limit of 3000, the entry at index 2999 raises the count to 3000 and is dropped, so
    // 2999 stay.
    reached(cfg.maxfiles, "files");
    --cat.nf;
    return false;
}

ScanEnd DiskBuilder::addfile(const FoundEntry& found, uint16_t& index) {
    if (!roomfor(cat.nf, filelimit(), cfg.maxfiles, "files")) return ScanEnd::table_full;
    index = cat.nf;
    filerec& f = nextentry(disk_, dir_);
    std::memcpy(f.name, found.name, sizeof f.name);
    std::memcpy(f.ext, found.ext, sizeof f.ext);
    f.date = found.date;
    f.time = found.time;
    f.size = found.size;
    if (!countfile()) return ScanEnd::table_full;
    return memorycheck();
}

ScanEnd DiskBuilder::addmarker(uint16_t dir) {
    if (!roomfor(cat.nf, filelimit(), cfg.maxfiles, "files")) return ScanEnd::table_full;
    std::strcpy(nextentry(disk_, dir).ext, "ID");
    return countfile() ? ScanEnd::complete : ScanEnd::table_full;
}

ScanEnd DiskBuilder::adddir(const char* path) {
    uint16_t limit = subdirlimit();
    if (!roomfor(cat.ns, limit, cfg.maxsubdirs, "subdirectories")) return ScanEnd::table_full;
    char* kept = strsave(path);
    if (kept == nullptr) return ScanEnd::cut_short;
    cat.dirpath[cat.ns] = kept;
    cat.dirdisk[cat.ns] = disk_;
    dir_ = cat.ns;
    if (++cat.ns >= limit) {
        reached(cfg.maxsubdirs, "subdirectories");
        freestr(&cat.dirpath[--cat.ns]);
        return ScanEnd::table_full;
    }
    return addmarker(dir_);
}

ScanEnd DiskBuilder::addmember(uint16_t lib, const FoundEntry& m, char* comment) {
    HeapText text(comment);
    if (!roomfor(cat.nf, filelimit(), cfg.maxfiles, "files")) return ScanEnd::table_full;
    // A member's dir holds the entry index of its library instead of a directory.
    filerec& f = nextentry(static_cast<uint16_t>(diskof(cat.files[lib]) | MEMBER_BIT), lib);
    std::memcpy(f.name, m.name, sizeof f.name);
    std::memcpy(f.ext, m.ext, sizeof f.ext);
    f.date = m.date;
    f.time = m.time;
    f.size = m.size;
    if (!countfile()) return ScanEnd::table_full;
    // Until the entry is counted, `text` owns the comment and frees it on an early return.
    f.comment = text.release();
    return memorycheck();
}

void DiskBuilder::rollback() {
    while (cat.nf > firstfile_) {
        filerec& f = cat.files[--cat.nf];
        freestr(&f.comment);
        freestr(&f.category);
    }
    while (cat.ns > firstdir_) freestr(&cat.dirpath[--cat.ns]);
    dir_ = 0;
}

void DiskBuilder::commit() { cat.nv = static_cast<uint16_t>(disk_ + 1); }
