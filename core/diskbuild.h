// Adding a disk to the catalogue: the one object that owns the disk being
// built. It knows where the disk's entries start, which directory new files
// go into, and how to take everything back when the disk is not kept.
// Every entry goes in through it, so the rule for the table limits and the
// low-memory check live here once: an entry is written at the count and
// the count raised; a count that reaches its limit is taken back by one
// after "Reached limit of %d ...", and nothing more goes in.
#pragma once

#include <cstdint>
#include <string>

#include "core/catalog.h"
#include "core/limits.h"

// An entry as the catalogue keeps it: the name split into the 8.3 fields.
struct FoundEntry {
    char name[9] = {};
    char ext[4] = {};
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t size = 0;
};

class DiskBuilder {
public:
    // Begins the disk at the next free disk index; nothing is counted yet.
    DiskBuilder();
    DiskBuilder(const DiskBuilder&) = delete;
    DiskBuilder& operator=(const DiskBuilder&) = delete;

    uint16_t disk() const { return disk_; }
    uint16_t firstfile() const { return firstfile_; }
    uint16_t firstdir() const { return firstdir_; }
    // The directory that files are entered in: 0 (Root) for the disk's
    // root, else the subdirectory last added.
    uint16_t currentdir() const { return dir_; }

    // A file of the current directory. cut_short when memory is low (the
    // entry stays), table_full at the file limit. `index` gets its entry.
    ScanEnd addfile(const FoundEntry& f, uint16_t& index);
    // The directory marker of directory `dir`.
    ScanEnd addmarker(uint16_t dir);
    // A subdirectory record with its path below the drive, which becomes
    // the current directory, and its marker. cut_short when the path could
    // not be kept for lack of memory, table_full at a limit.
    ScanEnd adddir(const char* path);
    // A member of the library at entry `lib`, with its comment (taken over,
    // may be null). At the file limit the member and its comment are
    // dropped; low memory keeps it and asks the reader to stop.
    ScanEnd addmember(uint16_t lib, const FoundEntry& m, char* comment);

    // Takes back every entry and subdirectory added since the start.
    void rollback();
    // Counts the disk: its record (which the caller fills) is in.
    void commit();
    // The limit message that stopped the disk ("Reached limit of ..."),
    // empty while nothing did.
    const std::string& limitreached() const { return limit_; }

private:
    // Says the limit message and keeps it.
    void reached(uint16_t configured, const char* what);
    // The room for one more entry; the limit message when there is none.
    bool roomfor(uint16_t count, uint16_t limit, uint16_t configured, const char* what);
    // Counts the entry just written at nf; false (after the message, the
    // count taken back) when that reached the limit.
    bool countfile();

    uint16_t disk_, firstfile_, firstdir_;
    uint16_t dir_ = 0;
    std::string limit_;
};
