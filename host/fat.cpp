/*
 * Works on a FAT volume straight from the bytes of a ByteSource, and writes to it only to set the
 * volume label. open takes the geometry from the boot sector or, failing that, from the table of
 * old disks; finish_geometry then checks it and loads the FAT into memory, and the other methods
 * rely on its figures. To look up a path, find_dir goes down its parts to a start cluster,
 * read_dir gathers that directory's raw slots, and entries_of turns them into entries. Files and
 * chained directories are followed by chain through the FAT in memory. places_ is shared between
 * lookups, so even const calls can change it.
 */
#include "host/fat.h"


#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "host/bytes.h"
#include "host/drivemap.h"
#include "host/dospath.h"
#include "host/extentfile.h"

namespace host {

namespace {

// Zero has to be ruled out first: 0 & (0 - 1) is 0 as well, and a sector or cluster size of 0
// would later be divided by.
bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The size of one directory slot. The offsets used in it: name at 0, attributes at 11, high half
// of the cluster at 20, time at 22, date at 24, low half of the cluster at 26, size at 28.
constexpr size_t kSlot = 32;
constexpr uint32_t kMaxDirSlots = 65536;  // DOS's own limit for one directory
constexpr uint8_t kAttrLongName = 0x0F;

// The two top bits are left out of the comparison. A long-name slot has the volume-label bit set
// too, so code that looks for a label must rule these slots out.
bool is_long_name(uint8_t attr) { return (attr & 0x3F) == kAttrLongName; }

// Bytes that would change the meaning of a path or pattern built from the
// name, and a NUL, which would end it, are shown as "_". Other control
// bytes stay, as DOS reports them: the screen shows them as their glyphs.
uint8_t safe_name_byte(uint8_t c) {
    if (c == 0 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return '_';
    return c;
}

// Name and extension are blank-padded to 8 and 3 bytes: "README  " and "TXT" give "README.TXT".
// Only trailing blanks go, inner ones stay, and a blank extension adds no dot.
std::string slot_name(const uint8_t* slot) {
    std::string base, ext;
    for (int i = 0; i < 8; ++i) {
        uint8_t c = slot[i];
        if (i == 0 && c == 0x05) c = 0xE5;  // a name that really starts with E5h
        base.push_back(static_cast<char>(safe_name_byte(c)));
    }
    for (int i = 8; i < 11; ++i) ext.push_back(static_cast<char>(safe_name_byte(slot[i])));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

// The size is fixed when the source is made: a write replaces bytes inside it and fails if it
// would reach past the end.
class MemorySource : public ByteSource {
public:
    MemorySource(std::string bytes, bool writable) : bytes_(std::move(bytes)), writable_(writable) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        // The test subtracts instead of adding offset and n, since the sum could wrap around and
        // seem to be in range.
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(buffer, bytes_.data() + offset, n);
        return true;
    }
    bool write(uint64_t offset, const void* data, size_t n) override {
        if (!writable_ || offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(bytes_.data() + offset, data, n);
        return true;
    }
    bool writable() const override { return writable_; }
    bool sync() override { return true; }

private:
    std::string bytes_;
    bool writable_;
};

// Old single- and double-sided 5.25" disks whose boot sector has no BPB:
// DOS knew them by the media byte at the start of the FAT.
struct OldDisk {
    uint64_t bytes;
    uint8_t media;
    uint8_t sectors_per_cluster;
    uint8_t fat_sectors;
    uint16_t root_entries;
};
constexpr OldDisk kOldDisks[] = {
    {163840, 0xFE, 1, 1, 64},   // 160 KB
    {184320, 0xFC, 1, 2, 64},   // 180 KB
    {327680, 0xFF, 2, 1, 112},  // 320 KB
    {368640, 0xFD, 2, 2, 112},  // 360 KB
};

}  // namespace

uint8_t safe_name_byte(uint8_t c) {
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?')
        return '_';
    return c;
}

std::shared_ptr<ByteSource> memory_source(std::string bytes, bool writable) {
    return std::make_shared<MemorySource>(std::move(bytes), writable);
}

// parse_bpb may fail with some fields already set; parse_old_disk then sets every field that
// finish_geometry needs for a FAT12 disk, so nothing left over counts. The caller gets a volume
// only after all the checks have passed.
std::unique_ptr<FatVolume> FatVolume::open(std::shared_ptr<ByteSource> source) {
    if (!source || source->size() < 512) return nullptr;
    std::unique_ptr<FatVolume> vol(new FatVolume(std::move(source)));
    uint8_t boot[512];
    if (!vol->src_->read(0, boot, sizeof boot)) return nullptr;
    if (!vol->parse_bpb(boot) && !vol->parse_old_disk()) return nullptr;
    if (!vol->finish_geometry()) return nullptr;
    return vol;
}

bool FatVolume::parse_bpb(const uint8_t* boot) {
    bytes_per_sector_ = get16(boot + 11);
    sectors_per_cluster_ = boot[13];
    reserved_ = get16(boot + 14);
    fats_ = boot[16];
    root_entries_ = get16(boot + 17);
    // A 16-bit sector count of 0 means that the count did not fit there and stands in the 32-bit
    // field.
    total_sectors_ = get16(boot + 19) ? get16(boot + 19) : get32(boot + 32);
    uint8_t media = boot[21];
    uint32_t fat16_sectors = get16(boot + 22);
    if (!power_of_two(bytes_per_sector_) || bytes_per_sector_ < 128 || bytes_per_sector_ > 4096) return false;
    if (!power_of_two(sectors_per_cluster_)) return false;
    if (reserved_ == 0 || fats_ == 0 || total_sectors_ == 0) return false;
    // F0h and F8h to FFh are the valid media bytes. Another value suggests that these bytes are no
    // BPB, and the old-disk table gets its turn.
    if (media != 0xF0 && media < 0xF8) return false;
    boot_label_offset_ = 0;
    backup_boot_sector_ = 0;
    // The 16-bit FAT size tells the two layouts apart: FAT32 leaves it 0 and keeps a 32-bit size
    // at 36, where the older layout has other fields. The root entry count must agree: nonzero for
    // a fixed root, 0 for FAT32.
    if (fat16_sectors != 0) {
        fat_sectors_ = fat16_sectors;
        if (root_entries_ == 0) return false;
        type_ = FatType::fat16;  // FAT12 or FAT16: the cluster count decides
        // 29h here says that the serial number, label and type fields follow. Without it the bytes
        // at 43 may be boot code, which setlabel must not overwrite.
        if (boot[38] == 0x29) boot_label_offset_ = 43;
    } else {
        fat_sectors_ = get32(boot + 36);
        if (fat_sectors_ == 0 || root_entries_ != 0) return false;
        type_ = FatType::fat32;
        root_cluster_ = get32(boot + 44);
        uint32_t backup = get16(boot + 50);
        // The copy must lie in the reserved sectors, because setlabel writes to it: a number
        // beyond them would put the label into the FAT or the data.
        if (backup != 0 && backup != 0xFFFF && backup < reserved_) backup_boot_sector_ = backup;
        if (boot[66] == 0x29) boot_label_offset_ = 71;
    }
    return true;
}

bool FatVolume::parse_old_disk() {
    uint8_t fat_start[3];
    if (!src_->read(512, fat_start, sizeof fat_start)) return false;
    for (const OldDisk& d : kOldDisks) {
        if (src_->size() != d.bytes || fat_start[0] != d.media) continue;
        // The FAT's first bytes are the media byte and two of FFh. Giving up here loses nothing,
        // as each size in the table occurs once and no later row could match.
        if (fat_start[1] != 0xFF || fat_start[2] != 0xFF) return false;
        bytes_per_sector_ = 512;
        sectors_per_cluster_ = d.sectors_per_cluster;
        reserved_ = 1;
        fats_ = 2;
        fat_sectors_ = d.fat_sectors;
        root_entries_ = d.root_entries;
        total_sectors_ = d.bytes / 512;
        type_ = FatType::fat12;
        boot_label_offset_ = 0;
        backup_boot_sector_ = 0;
        return true;
    }
    return false;
}

// Turns the sector counts of either parser into byte offsets and a cluster count. The sums are
// done in 64 bits, so that large fields from the disk cannot wrap and pass the checks.
bool FatVolume::finish_geometry() {
    uint64_t bps = bytes_per_sector_;
    cluster_bytes_ = bytes_per_sector_ * sectors_per_cluster_;
    // The whole volume must be in the image: a boot sector that claims more
    // sectors than there are lies about the disk, and DOS would fail on it.
    if (total_sectors_ > src_->size() / bps) return false;
    // Rounded up, so that a root that fills only part of its last sector still keeps the data area
    // clear of it.
    uint64_t root_sectors = (static_cast<uint64_t>(root_entries_) * kSlot + bps - 1) / bps;
    uint64_t fat_start = reserved_;
    // For the 360 KB disk: 1 reserved sector, 2 FATs of 2 sectors and 112 * 32 / 512 = 7 root
    // sectors put the data at sector 12, and (720 - 12) / 2 gives 354 clusters.
    uint64_t data_start = fat_start + static_cast<uint64_t>(fats_) * fat_sectors_ + root_sectors;
    if (data_start >= total_sectors_) return false;
    uint64_t count = (total_sectors_ - data_start) / sectors_per_cluster_;
    if (count == 0) return false;
    if (type_ != FatType::fat32) {
        // The cluster count alone decides between FAT12 and FAT16: 4084 clusters are FAT12, 4085
        // are FAT16. A wrong choice would misread every FAT entry.
        if (count < 4085) type_ = FatType::fat12;
        else if (count < 65525) type_ = FatType::fat16;
        else return false;  // a FAT16 BPB cannot address that many clusters
    } else if (count > 0x0FFFFFF5 - 2) {
        // The highest cluster number is count + 1. The limit keeps it at 0FFFFFF4h or below, clear
        // of the bad-cluster mark 0FFFFFF7h and the end marks after it.
        return false;
    }
    clusters_ = static_cast<uint32_t>(count);
    uint64_t bits = type_ == FatType::fat12 ? 12 : type_ == FatType::fat16 ? 16 : 32;
    // Two entries more than there are clusters, since numbering starts at 2, and rounded up to
    // whole bytes: 354 clusters of FAT12 need (356 * 12 + 7) / 8 = 534 bytes.
    uint64_t fat_bytes = ((static_cast<uint64_t>(clusters_) + 2) * bits + 7) / 8;
    if (fat_bytes > static_cast<uint64_t>(fat_sectors_) * bps) return false;  // FAT too small
    root_offset_ = (fat_start + static_cast<uint64_t>(fats_) * fat_sectors_) * bps;
    data_offset_ = data_start * bps;
    // This must come after clusters_ is set, because is_data_cluster compares with it.
    if (type_ == FatType::fat32 && !is_data_cluster(root_cluster_)) return false;
    // Only the part of the first FAT that describes real clusters is kept. It is read once, so a
    // later change to the FAT on the medium is not seen by this object.
    fat_.assign(fat_bytes, 0);
    return src_->read(fat_start * bps, fat_.data(), fat_.size());
}

// FAT12 packs two entries into three bytes. Cluster 4 is the low 12 bits of the word at 6, cluster
// 5 the high 12 bits of the word at 7; they share byte 7. A number beyond the table gives 0, which
// is no data cluster and so ends a chain.
uint32_t FatVolume::next_cluster(uint32_t c) const {
    switch (type_) {
    case FatType::fat12: {
        size_t off = c + c / 2;
        if (off + 1 >= fat_.size()) return 0;
        uint16_t v = get16(&fat_[off]);
        return (c & 1) ? v >> 4 : v & 0x0FFF;
    }
    case FatType::fat16:
        if (2 * static_cast<size_t>(c) + 1 >= fat_.size()) return 0;
        return get16(&fat_[2 * static_cast<size_t>(c)]);
    case FatType::fat32:
        if (4 * static_cast<size_t>(c) + 3 >= fat_.size()) return 0;
        // The top four bits of a FAT32 entry are reserved and not part of the number.
        return get32(&fat_[4 * static_cast<size_t>(c)]) & 0x0FFFFFFF;
    }
    return 0;
}

bool FatVolume::is_end_mark(uint32_t v) const {
    switch (type_) {
    case FatType::fat12: return v >= 0xFF8;
    case FatType::fat16: return v >= 0xFFF8;
    case FatType::fat32: return v >= 0x0FFFFFF8;
    }
    return true;
}

// The first data cluster is number 2. A smaller number would wrap in the subtraction, so c must
// have passed is_data_cluster, as the clusters from chain have.
uint64_t FatVolume::cluster_offset(uint32_t c) const {
    return data_offset_ + static_cast<uint64_t>(c - 2) * cluster_bytes_;
}

std::vector<uint32_t> FatVolume::chain(uint32_t first, uint64_t limit) const {
    std::vector<uint32_t> out;
    // Clusters seen so far: kept in proportion to the chain, not the
    // volume, since most chains are short and volumes can be large.
    std::unordered_set<uint32_t> seen;
    uint32_t c = first;
    while (out.size() < limit && is_data_cluster(c)) {
        // With 5 leading to 6 and 6 back to 5, the result is 5, 6.
        if (!seen.insert(c).second) break;  // a loop: the chain has already passed here
        out.push_back(c);
        c = next_cluster(c);
        if (is_end_mark(c)) break;
    }
    return out;
}

// Fills bytes and offsets in step: slot i is at bytes[i * 32] and came from offsets[i], which is
// how setlabel knows where to write one back. The root of FAT12 and FAT16 is a fixed area outside
// the clusters; other directories are chains.
bool FatVolume::read_dir(uint32_t cluster, RawDir& out) const {
    out.bytes.clear();
    out.offsets.clear();
    if (cluster == 0 && type_ != FatType::fat32) {
        out.bytes.resize(static_cast<size_t>(root_entries_) * kSlot);
        if (!src_->read(root_offset_, out.bytes.data(), out.bytes.size())) return false;
        for (uint32_t i = 0; i < root_entries_; ++i) out.offsets.push_back(root_offset_ + i * kSlot);
        return true;
    }
    if (cluster == 0) cluster = root_cluster_;
    // The limit is 65536 * 32 = 2 MB of slots, rounded up to whole clusters: 512 of them at 4096
    // bytes each.
    uint64_t max_clusters = (kMaxDirSlots * kSlot + cluster_bytes_ - 1) / cluster_bytes_;
    std::vector<uint32_t> clusters = chain(cluster, max_clusters);
    if (clusters.empty()) return false;
    std::vector<uint8_t> buffer(cluster_bytes_);
    for (uint32_t c : clusters) {
        uint64_t at = cluster_offset(c);
        if (!src_->read(at, buffer.data(), buffer.size())) break;  // unreadable: the search ends
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.end());
        bool ended = false;
        for (uint32_t i = 0; i < cluster_bytes_ / kSlot; ++i) {
            out.offsets.push_back(at + i * kSlot);
            // A first byte of 0 ends the directory. The rest of this cluster is still recorded,
            // but the clusters after it are not read.
            if (buffer[i * kSlot] == 0) ended = true;
        }
        if (ended) break;
    }
    return !out.offsets.empty();
}

void FatVolume::entries_of(const RawDir& raw, std::vector<Entry>& out) const {
    out.clear();
    for (size_t i = 0; i + kSlot <= raw.bytes.size(); i += kSlot) {
        const uint8_t* slot = &raw.bytes[i];
        if (slot[0] == 0) break;  // end of the directory
        if (slot[0] == 0xE5) continue;
        uint8_t attr = slot[11];
        if (is_long_name(attr) || (attr & ATTR_VOLUME)) continue;
        Entry e;
        e.name = slot_name(slot);
        e.attr = attr;
        e.time = get16(slot + 22);
        e.date = get16(slot + 24);
        e.size = get32(slot + 28);
        e.cluster = get16(slot + 26);
        // Only FAT32 keeps the high half of the cluster there; below it the
        // bytes are another system's (OS/2's extended-attribute handle).
        if (type_ == FatType::fat32) e.cluster |= static_cast<uint32_t>(get16(slot + 20)) << 16;
        out.push_back(std::move(e));
    }
}

// Gives the start cluster of the directory that the parts name, or of the root when there are
// none. The child function takes one step down for places_: it reads the parent and picks the
// subdirectory by name.
bool FatVolume::find_dir(const std::vector<std::string>& parts, uint32_t& cluster) const {
    const uint32_t root = type_ == FatType::fat32 ? root_cluster_ : 0;
    if (!places_) places_ = std::make_unique<DirPlaces>(DirPlace{root, 0});
    auto child = [this, root](DirPlace parent, const std::string& name, DirPlace& next) {
        RawDir raw;
        if (!read_dir(static_cast<uint32_t>(parent.start), raw)) return false;
        std::vector<Entry> entries, dirs;
        entries_of(raw, entries);
        for (const Entry& e : entries)
            if ((e.attr & ATTR_DIRECTORY) && e.name != "." && e.name != "..") dirs.push_back(e);
        const Entry* found = pick_by_name(dirs, name);
        if (!found) return false;
        // A stored cluster of 0 stands for the root, so it is replaced by the number under which
        // the root is known here.
        uint32_t c = found->cluster == 0 ? root : found->cluster;
        if (c != root && !is_data_cluster(c)) return false;
        next = DirPlace{c, 0};
        return true;
    };
    DirPlace found;
    if (!places_->find(parts, found, child)) return false;
    cluster = static_cast<uint32_t>(found.start);
    return true;
}

bool FatVolume::find_entry(const std::vector<std::string>& parts, Entry& out) const {
    // The root itself has no entry anywhere, so an empty path cannot be found.
    if (parts.empty()) return false;
    std::vector<std::string> dir(parts.begin(), parts.end() - 1);
    uint32_t cluster = 0;
    if (!find_dir(dir, cluster)) return false;
    RawDir raw;
    if (!read_dir(cluster, raw)) return false;
    std::vector<Entry> entries;
    entries_of(raw, entries);
    const Entry* found = pick_by_name(entries, parts.back());
    if (!found) return false;
    out = *found;
    return true;
}

// find_dir has to succeed before the loop, also because it creates places_, which note is called
// on below.
bool FatVolume::list(const std::string& dir, std::vector<DirEntry>& out) const {
    out.clear();
    std::vector<std::string> parts;
    uint32_t cluster = 0;
    if (!split_below_root(dir, parts) || !find_dir(parts, cluster)) return false;
    RawDir raw;
    if (!read_dir(cluster, raw)) return false;
    std::vector<Entry> entries;
    entries_of(raw, entries);
    const uint32_t root = type_ == FatType::fat32 ? root_cluster_ : 0;
    for (const Entry& e : entries) {
        out.push_back(DirEntry{e.name, e.attr, e.date, e.time, e.size, e.attr & ATTR_DIRECTORY ? e.cluster : 0});
        // A walk lists the subdirectories next: they are found without
        // reading this directory again.
        uint32_t c = e.cluster == 0 ? root : e.cluster;
        if ((e.attr & ATTR_DIRECTORY) && e.name != "." && e.name != ".." && (c == root || is_data_cluster(c)))
            places_->note(parts, e.name, DirPlace{c, 0});
    }
    return true;
}

// The bytes are given as stored, not passed through safe_name_byte. When there is no label, out
// keeps what it held.
bool FatVolume::label(std::string& out) const {
    RawDir raw;
    if (!read_dir(0, raw)) return false;
    for (size_t i = 0; i + kSlot <= raw.bytes.size(); i += kSlot) {
        const uint8_t* slot = &raw.bytes[i];
        if (slot[0] == 0) break;
        if (slot[0] == 0xE5 || is_long_name(slot[11]) || !(slot[11] & ATTR_VOLUME)) continue;
        out.clear();
        for (int k = 0; k < 11 && slot[k] != 0; ++k)
            out.push_back(static_cast<char>(k == 0 && slot[k] == 0x05 ? 0xE5 : slot[k]));
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return true;
    }
    return false;
}

// A label as DOS stores it: upper case, 11 bytes blank-padded, none of the
// characters DOS refuses in a name.
static bool make_label(const std::string& name, uint8_t out[11]) {
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Checked after the trailing blanks are gone, so a name of blanks alone is refused as empty.
    // "disk 1" passes and becomes "DISK 1" and five blanks.
    if (text.empty() || text.size() > 11 || text[0] == ' ') return false;
    static const char kRefused[] = "\"*+,./:;<=>?[\\]|";
    for (size_t i = 0; i < 11; ++i) {
        uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
        // The test for control bytes must come before strchr, which would also find a NUL, as the
        // end of kRefused.
        if (c < 0x20 || c == 0x7F || std::strchr(kRefused, c)) return false;
        if (i == 0 && c == 0xE5) c = 0x05;
        out[i] = c;
    }
    return true;
}

// Name and write protection are checked before anything is written. The root entry is written
// first, then the boot sector's field, then its backup copy; a failure on the way skips the rest,
// so failed can also mean that the entry has already changed.
LabelResult FatVolume::setlabel(const std::string& name, uint16_t date, uint16_t time) {
    uint8_t label[11];
    if (!make_label(name, label) || !src_->writable()) return LabelResult::failed;
    RawDir raw;
    if (!read_dir(0, raw)) return LabelResult::failed;
    size_t slots = std::min(raw.bytes.size() / kSlot, raw.offsets.size());
    // The value slots stands for "none found" in both.
    size_t at = slots, free_at = slots;
    for (size_t i = 0; i < slots; ++i) {
        const uint8_t* slot = &raw.bytes[i * kSlot];
        bool end = slot[0] == 0;
        // Only the first usable slot is remembered; the scan goes on, as a label entry may still
        // follow and must be changed rather than doubled.
        if ((end || slot[0] == 0xE5) && free_at == slots) {
            // Not a slot that a live long name still leads into.
            const uint8_t* prev = i > 0 ? &raw.bytes[(i - 1) * kSlot] : nullptr;
            bool after_long_name = prev && prev[0] != 0 && prev[0] != 0xE5 && is_long_name(prev[11]);
            if (!after_long_name) free_at = i;
        }
        if (end) break;
        if (slot[0] != 0xE5 && !is_long_name(slot[11]) && (slot[11] & ATTR_VOLUME)) {
            at = i;
            break;
        }
    }
    uint8_t entry[kSlot];
    if (at < slots) {
        // The existing entry is the starting point, so its attributes and other bytes survive;
        // only name, time and date are replaced.
        std::memcpy(entry, &raw.bytes[at * kSlot], kSlot);
    } else {
        if (free_at == slots) return LabelResult::failed;  // the root is full
        at = free_at;
        std::memset(entry, 0, sizeof entry);
        entry[11] = ATTR_VOLUME;
    }
    std::memcpy(entry, label, 11);
    put16(entry + 22, time);
    put16(entry + 24, date);
    if (!src_->write(raw.offsets[at], entry, sizeof entry)) return LabelResult::failed;
    if (boot_label_offset_ != 0) {
        uint8_t boot_label[11];
        std::memcpy(boot_label, label, 11);
        // Only directory slots need 05h in place of E5h, where E5h would mark the slot as deleted.
        // The boot sector takes the byte itself.
        if (boot_label[0] == 0x05) boot_label[0] = 0xE5;
        if (!src_->write(boot_label_offset_, boot_label, 11)) return LabelResult::failed;
        // With the copy in sector 6 and sectors of 512 bytes, the label goes to 6 * 512 + 71 =
        // 3143.
        if (backup_boot_sector_ != 0 &&
            !src_->write(static_cast<uint64_t>(backup_boot_sector_) * bytes_per_sector_ + boot_label_offset_,
                         boot_label, 11))
            return LabelResult::failed;
    }
    return src_->sync() ? LabelResult::ok : LabelResult::failed;
}

std::unique_ptr<InFile> FatVolume::open_file(const std::string& path) const {
    std::vector<std::string> parts;
    Entry e;
    if (!split_below_root(path, parts) || !find_entry(parts, e)) return nullptr;
    if (e.attr & ATTR_DIRECTORY) return nullptr;
    // Rounded up: 5000 bytes in clusters of 2048 need 3. An empty file needs 0, so its start
    // cluster is not even looked at. The limit also keeps a chain longer than the file from being
    // followed to its end.
    uint64_t needed = (static_cast<uint64_t>(e.size) + cluster_bytes_ - 1) / cluster_bytes_;
    std::vector<ByteRun> clusters;
    for (uint32_t c : chain(e.cluster, needed)) clusters.push_back(ByteRun{cluster_offset(c), cluster_bytes_});
    return extent_file(src_, clusters, e.size);
}

// Counts the zero entries of the FAT in memory, going through all clusters on each call.
uint32_t FatVolume::free_clusters() const {
    uint32_t n = 0;
    for (uint32_t c = 2; c < clusters_ + 2; ++c)
        if (next_cluster(c) == 0) ++n;
    return n;
}

// When the cluster count fits 16 bits the volume's real figures are given, and the free count,
// being no larger, fits as well. Bigger volumes go through space_figures, which gets total and
// free bytes.
FreeSpace FatVolume::space() const {
    uint32_t free = free_clusters();
    if (clusters_ <= 0xFFFF && bytes_per_sector_ <= 0xFFFF)
        return FreeSpace{static_cast<uint16_t>(sectors_per_cluster_), static_cast<uint16_t>(free),
                         static_cast<uint16_t>(bytes_per_sector_), static_cast<uint16_t>(clusters_)};
    return space_figures(static_cast<uint64_t>(clusters_) * cluster_bytes_,
                         static_cast<uint64_t>(free) * cluster_bytes_);
}

}  // namespace host
