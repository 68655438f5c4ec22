// The drive layer: drive letters mapped by DKMDRIVE_A .. DKMDRIVE_Z to a
// host directory (hostdir), an image file or block device (fatdrive: a FAT
// volume, a partitioned hard disk, an ImageDisk or CD-ROM image, as
// imagefile finds it), or an image changer (changer).
// Paths by name go through dospath and files. Only this layer talks to the
// host's file system.
#include "host/drivemap.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>

#include "host/changer.h"
#include "host/fatdrive.h"
#include "host/hostdir.h"

namespace host {

namespace {

struct DriveTable {
    std::array<std::unique_ptr<MappedDrive>, 26> drives;
    std::array<bool, 26> looked{};
};

DriveTable& table() {
    static DriveTable t;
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

}  // namespace

MappedDrive* mapped_drive(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    if (letter < 'A' || letter > 'Z') return nullptr;
    DriveTable& t = table();
    size_t i = static_cast<size_t>(letter - 'A');
    if (!t.looked[i]) {
        t.looked[i] = true;
        std::string name = std::string("DKMDRIVE_") + letter;
        const char* value = std::getenv(name.c_str());
        if (value && *value) t.drives[i] = make_drive(value);
    }
    return t.drives[i].get();
}

Drive* drive(char letter) { return mapped_drive(letter); }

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

void dos_datetime(time_t when, uint16_t& date, uint16_t& time) {
    struct tm t {};
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
        date = 1 << 5 | 1;  // 1 January 1980
        time = 0;
        return;
    }
    if (t.tm_year > 207) {
        date = 127 << 9 | 12 << 5 | 31;  // 31 December 2107, 23:59:58
        time = 23 << 11 | 59 << 5 | 29;
        return;
    }
    date = static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

}  // namespace host
