// The drive layer: drive letters mapped by DKMDRIVE_A .. DKMDRIVE_Z to a
// host directory (hostdir), an image file or block device (fatdrive: a FAT
// volume, a partitioned hard disk, an ImageDisk or CD-ROM image, as
// imagefile finds it), or an image changer (changer).
// Paths by name go through dospath and files. Only this layer talks to the
// host's file system.
#include "host/drivemap.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "host/changer.h"
#include "host/fatdrive.h"
#include "host/hostdir.h"

namespace host {

namespace {

struct DriveTable {
    std::array<std::unique_ptr<MappedDrive>, 26> drives;
    std::array<bool, 26> looked{};
};

// Never destroyed: a drive holds nothing that must be written at the exit,
// and freeing what the last scan read (a listing of every folder of a
// tree) would only hold the exit up.
DriveTable& table() {
    static DriveTable& t = *new DriveTable;
    return t;
}

// A value with a wildcard is a changer; one that names a directory (or ends
// in '/') is a directory drive; anything else is an image or a device, which
// is simply not ready until it exists.
std::unique_ptr<MappedDrive> make_drive(const std::string& value) {
    if (value.find_first_of("*?") != std::string::npos) return std::make_unique<ChangerDrive>(value);
    struct stat st;
    if (value.back() == '/' || (stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return std::make_unique<HostDirDrive>(value);
    return std::make_unique<FatDrive>(value);
}

// The table slot of a drive letter (either case); -1 for no letter.
int slot(char letter) {
    letter = upper(letter);
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

}  // namespace

MappedDrive* mapped_drive(char letter) {
    const int at = slot(letter);
    if (at < 0) return nullptr;
    DriveTable& t = table();
    const auto i = static_cast<size_t>(at);
    letter = static_cast<char>('A' + at);
    if (!t.looked[i]) {
        t.looked[i] = true;
        std::string name = std::string("DKMDRIVE_") + letter;
        const char* value = std::getenv(name.c_str());
        if (value && *value) t.drives[i] = make_drive(value);
    }
    return t.drives[i].get();
}

Drive* drive(char letter) { return mapped_drive(letter); }

void map_drive(char letter, const std::string& source) {
    const int at = slot(letter);
    if (at < 0 || source.empty()) return;
    DriveTable& t = table();
    const auto i = static_cast<size_t>(at);
    t.looked[i] = true;
    t.drives[i] = make_drive(source);
}

void reset_drives() {
    DriveTable& t = table();
    for (auto& d : t.drives) d.reset();
    t.looked.fill(false);
}

FreeSpace space_figures(uint64_t total, uint64_t free) {
    constexpr uint64_t kMax = 0xFFFFFFFFu;
    if (free > total) free = total;
    if (total > kMax) {
        // The free space keeps its share of the real total: a large disk
        // with room on it must not read as a full one.
        free = static_cast<uint64_t>(static_cast<unsigned __int128>(free) * kMax / total);
        total = kMax;
    }
    uint64_t sectors = 1;
    while (total / (512 * sectors) > 0xFFFF) sectors *= 2;
    uint64_t cluster = 512 * sectors;
    return FreeSpace{static_cast<uint16_t>(sectors), static_cast<uint16_t>(free / cluster), 512,
                     static_cast<uint16_t>(total / cluster)};
}

namespace {

// Local time's offset from UTC, looked up through the C library's zone
// code once for each quarter hour met (zones change their offset only at
// such moments) and then known at once. A scan asks for thousands of
// stamps, and a tree that kept its times holds files from a thousand
// quarter hours met in no order: each quarter hour has a slot of its own
// (by its number), not only the last one looked up.
struct OffsetCache {
    struct Slot {
        time_t quarter = -1;   // no quarter hour starts there
        long offset = 0;
        bool ok = false;
    };
    std::array<Slot, 1024> slots;
    std::string zone;
};
OffsetCache& offsets() {
    static OffsetCache cache;
    return cache;
}

// A zone set anew (TZ changed) forgets what was known.
void notice_zone() {
    OffsetCache& c = offsets();
    const char* tz = std::getenv("TZ");
    std::string_view zone = tz ? tz : "\n";
    if (zone != c.zone) {
        c.zone = zone;
        c.slots.fill(OffsetCache::Slot{});
    }
}

long local_offset(time_t when) {
    constexpr time_t kQuarter = 15 * 60;
    OffsetCache& c = offsets();
    const time_t quarter = when - ((when % kQuarter) + kQuarter) % kQuarter;
    OffsetCache::Slot& slot = c.slots[static_cast<size_t>(quarter / kQuarter) % c.slots.size()];
    if (quarter != slot.quarter) {
        struct tm t {};
        slot.ok = localtime_r(&when, &t) != nullptr;
        slot.offset = slot.ok ? t.tm_gmtoff : 0;
        slot.quarter = quarter;
    }
    return slot.ok ? slot.offset : LONG_MIN;
}

// The civil date of a day count from 1970-01-01 (Howard Hinnant's method).
void civil_from_days(int64_t z, int& year, unsigned& month, unsigned& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

DosClock::DosClock() { notice_zone(); }

void dos_datetime(time_t when, uint16_t& date, uint16_t& time) { DosClock().stamp(when, date, time); }

void DosClock::stamp(time_t when, uint16_t& date, uint16_t& time) const {
    long offset = local_offset(when);
    int year = 0;
    unsigned month = 1, day = 1;
    int64_t local = 0;
    if (offset != LONG_MIN) {
        local = static_cast<int64_t>(when) + offset;
        int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        civil_from_days(days, year, month, day);
    }
    if (offset == LONG_MIN || year < 1980) {
        date = 1 << 5 | 1;  // 1 January 1980
        time = 0;
        return;
    }
    if (year > 2107) {
        date = 127 << 9 | 12 << 5 | 31;  // 31 December 2107, 23:59:58
        time = 23 << 11 | 59 << 5 | 29;
        return;
    }
    int64_t seconds = local - (local >= 0 ? local / 86400 : (local - 86399) / 86400) * 86400;
    int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60),
        second = static_cast<int>(seconds % 60);
    date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
    time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

}  // namespace host
