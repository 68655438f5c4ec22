#include "host/partition.h"

#include <algorithm>

#include "host/windowsource.h"

namespace host {

namespace {

constexpr uint64_t kSector = 512;
constexpr size_t kTable = 446;        // four 16-byte entries, then 55h AAh
constexpr int kMaxLogical = 128;      // a longer chain is a loop in disguise

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool is_fat_type(uint8_t t) { return t == 0x01 || t == 0x04 || t == 0x06 || t == 0x0B || t == 0x0C || t == 0x0E; }
bool is_extended_type(uint8_t t) { return t == 0x05 || t == 0x0F; }

struct Entry {
    uint8_t status, type;
    uint64_t start, sectors;  // start relative to what the record's kind says
};

// The four entries of a boot record; false when it has no signature.
bool read_record(ByteSource& disk, uint64_t sector, Entry out[4]) {
    uint8_t b[kSector];
    if (!disk.read(sector * kSector, b, sizeof b) || b[510] != 0x55 || b[511] != 0xAA) return false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = b + kTable + 16 * i;
        out[i] = Entry{e[0], e[4], le32(e + 8), le32(e + 12)};
    }
    return true;
}

bool overlaps(const Partition& a, const Partition& b) {
    return a.first < b.first + b.sectors && b.first < a.first + a.sectors;
}

bool overlaps_any(const Partition& p, const std::vector<Partition>& others) {
    return std::any_of(others.begin(), others.end(), [&](const Partition& o) { return overlaps(p, o); });
}

// The logical drives of the extended partition `ext`, in chain order.
bool read_chain(ByteSource& disk, const Partition& ext, std::vector<Partition>& logical) {
    std::vector<Partition> taken;   // boot records and logical drives met so far
    uint64_t record = ext.first;
    for (int n = 0; n < kMaxLogical; ++n) {
        Entry e[4];
        if (!read_record(disk, record, e)) return false;
        Partition self{record, 1, 0};
        if (overlaps_any(self, taken)) return false;  // the chain came back
        taken.push_back(self);
        if (e[0].type != 0) {
            Partition p{record + e[0].start, e[0].sectors, e[0].type};
            if (e[0].start == 0 || p.sectors == 0 || p.first + p.sectors > ext.first + ext.sectors ||
                overlaps_any(p, taken))
                return false;
            taken.push_back(p);
            if (is_fat_type(p.type)) logical.push_back(p);
        }
        if (e[1].type == 0) return true;
        if (!is_extended_type(e[1].type) || e[1].start == 0 || e[1].start >= ext.sectors) return false;
        record = ext.first + e[1].start;
    }
    return false;
}

}  // namespace

PartitionTable dos_partitions(ByteSource& disk, std::vector<Partition>& out) {
    out.clear();
    Entry e[4];
    if (!read_record(disk, 0, e)) return PartitionTable::none;
    // Every entry says unused, inactive or active: anything else in the
    // status bytes is not a partition table (a boot sector, say).
    for (const Entry& x : e)
        if (x.status != 0x00 && x.status != 0x80) return PartitionTable::none;
    uint64_t disk_sectors = disk.size() / kSector;
    std::vector<Partition> primary, fat_primary, logical;
    bool have_extended = false;
    for (const Entry& x : e) {
        if (x.type == 0) continue;
        Partition p{x.start, x.sectors, x.type};
        if (p.first == 0 || p.sectors == 0 || p.first > disk_sectors || p.sectors > disk_sectors - p.first ||
            overlaps_any(p, primary))
            return PartitionTable::damaged;
        primary.push_back(p);
        if (is_fat_type(p.type)) fat_primary.push_back(p);
        // DOS used the first extended partition and ignored any other.
        if (is_extended_type(p.type) && !have_extended) {
            have_extended = true;
            if (!read_chain(disk, p, logical)) return PartitionTable::damaged;
        }
    }
    if (primary.empty()) return PartitionTable::none;
    if (!fat_primary.empty()) out.push_back(fat_primary.front());
    out.insert(out.end(), logical.begin(), logical.end());
    if (fat_primary.size() > 1) out.insert(out.end(), fat_primary.begin() + 1, fat_primary.end());
    return PartitionTable::ok;
}

std::shared_ptr<ByteSource> partition_source(std::shared_ptr<ByteSource> disk, const Partition& part) {
    return window_source(std::move(disk), part.first * kSector, part.sectors * kSector);
}

}  // namespace host
