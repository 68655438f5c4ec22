// Inside the drive layer: what the file-by-name mapping needs to know about
// a mapped drive beyond the questions the cataloguer asks, and the helpers
// the back ends share.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "host/drives.h"

namespace host {

class DirCache;
class Volume;

class MappedDrive : public Drive {
public:
    // The host directory that is the drive's root; false when the drive is
    // not a host directory.
    virtual bool host_root(std::string& out) { (void)out; return false; }
    // The volume in the drive, opened if need be; null when there is none
    // (not a volume drive, or not ready).
    virtual std::shared_ptr<Volume> volume() { return nullptr; }
    // The host directories the drive's current scan has read; null when it
    // keeps none.
    virtual DirCache* scan_cache() { return nullptr; }
};

// The drive mapped to a letter, or null.
MappedDrive* mapped_drive(char letter);

// Free-space figures for a drive of `total` bytes with `free` bytes free:
// 512-byte sectors and the smallest power-of-two cluster that keeps the
// cluster counts within 16 bits, so that the products are the true byte
// counts rounded down to a cluster and never exceed 4,294,967,295.
FreeSpace space_figures(uint64_t total, uint64_t free);

// Host time stamps as DOS packed dates and times in local time, clamped to
// 1 January 1980 00:00:00 .. 31 December 2107 23:59:58. The zone (TZ) is
// looked at once, when the clock is made: the thousands of stamps of one
// directory listing need not each read the environment.
class DosClock {
public:
    DosClock();
    void stamp(time_t when, uint16_t& date, uint16_t& time) const;
};
// One stamp, with a clock of its own.
void dos_datetime(time_t when, uint16_t& date, uint16_t& time);

}  // namespace host
