/*
 * Serves directory listings, files, label and size figures from an ISO 9660 image, reading through
 * one shared byte source. Opening scans the volume descriptors, and the primary one supplies the
 * block size, the root extent and the label that later calls depend on. Listing and file opening
 * both split the path, resolve its directory through the place cache, then decode that directory's
 * records afresh. Block numbers become byte offsets as soon as they are read, so everything past
 * the parsing works in bytes.
 */
#include "host/iso9660.h"

#include <algorithm>
#include <ctime>

#include "host/dospath.h"
#include "host/drivemap.h"
#include "host/extentfile.h"

namespace host {

namespace {

constexpr uint32_t kSector = 2048;               // records never cross one
constexpr uint64_t kFirstDescriptor = 16;
constexpr int kMaxDescriptors = 64;              // a set longer than that has no terminator
constexpr uint32_t kMaxDirBytes = 16u << 20;     // far above any real directory
constexpr size_t kMinRecord = 34;                // fixed part and a one-byte name

constexpr uint8_t kFlagHidden = 0x01, kFlagDirectory = 0x02, kFlagAssociated = 0x04,
                  kFlagMoreExtents = 0x80;

// ISO 9660 stores these numbers in both byte orders, little-endian copy first, so reading the
// first half is enough on a host of either order.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The name DOS showed for a recorded name: no version, no trailing dot,
// upper case, the part before the first dot cut to 8 and the part after it
// to 3.
std::string dos_name(const uint8_t* name, size_t n) {
    std::string text(reinterpret_cast<const char*>(name), n);
    text = text.substr(0, text.find(';'));
    while (!text.empty() && text.back() == '.') text.pop_back();
    size_t dot = text.find('.');
    // With no dot, `dot` is npos and the minimum is 8, so the same line cuts both cases.
    // "archive.tar.gz;1" gives base "archive" and extension "tar.gz", cut at its own dot, hence
    // "ARCHIVE.TAR".
    std::string base = text.substr(0, std::min<size_t>(dot, 8));
    std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
    ext = ext.substr(0, std::min<size_t>(ext.find('.'), 3));
    std::string out = ext.empty() ? base : base + "." + ext;
    for (char& c : out) {
        uint8_t b = safe_name_byte(static_cast<uint8_t>(c));
        c = static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
    }
    return out;
}

// A recording date (years since 1900, month, day, hour, minute, second,
// offset from Greenwich in quarter hours) as DOS date and time in local
// time. A date that is not one reads as the earliest DOS date.
void record_datetime(const DosClock& clock, const uint8_t* d, uint16_t& date, uint16_t& time) {
    auto offset = static_cast<int8_t>(d[6]);
    struct tm t {};
    t.tm_year = d[0];
    t.tm_mon = d[1] - 1;
    t.tm_mday = d[2];
    t.tm_hour = d[3];
    t.tm_min = d[4];
    t.tm_sec = d[5];
    bool valid = d[1] >= 1 && d[1] <= 12 && d[2] >= 1 && d[2] <= 31 && d[3] < 24 && d[4] < 60 && d[5] < 60;
    // timegm takes the fields as Greenwich time whatever the host's zone; the recorded offset is
    // taken off next. 12:00 with offset 4 (one hour east) becomes 11:00.
    time_t when = valid ? timegm(&t) : 0;
    // An offset outside -12 to +13 hours is ignored, and the time then counts as Greenwich time.
    if (offset >= -48 && offset <= 52) when -= static_cast<time_t>(offset) * 15 * 60;
    clock.stamp(valid ? when : 0, date, time);
}

}  // namespace

std::unique_ptr<IsoVolume> IsoVolume::open(std::shared_ptr<ByteSource> source) {
    if (!source) return nullptr;
    std::unique_ptr<IsoVolume> vol(new IsoVolume(std::move(source)));
    uint8_t d[kSector];
    for (int i = 0; i < kMaxDescriptors; ++i) {
        if (!vol->src_->read((kFirstDescriptor + i) * kSector, d, sizeof d)) return nullptr;
        if (d[1] != 'C' || d[2] != 'D' || d[3] != '0' || d[4] != '0' || d[5] != '1') return nullptr;
        if (d[0] == 255) return nullptr;  // the end of the set, and no primary descriptor
        // The first primary descriptor decides: if read_pvd refuses it, no later one is tried.
        if (d[0] == 1) return vol->read_pvd(d) ? std::move(vol) : nullptr;
    }
    return nullptr;
}

bool IsoVolume::read_pvd(const uint8_t* pvd) {
    // Extents are counted in these logical blocks, which may be smaller than the 2048-byte sectors
    // that directories are read in.
    block_bytes_ = le16(pvd + 128);
    if (block_bytes_ != 512 && block_bytes_ != 1024 && block_bytes_ != 2048) return false;
    volume_blocks_ = le32(pvd + 80);
    if (volume_blocks_ == 0) return false;
    const uint8_t* root = pvd + 156;
    if (root[0] < kMinRecord || !(root[25] & kFlagDirectory)) return false;
    // root[1] is the length in blocks of an extended attribute record that precedes the data, so
    // it is skipped. Block 20 with one such block, at 2048 bytes each, gives offset 43008.
    root_.offset = (static_cast<uint64_t>(le32(root + 2)) + root[1]) * block_bytes_;
    root_.length = le32(root + 10);
    uint8_t first[kSector];
    // Reading the root's first sector here makes an image with an unreachable root fail at opening
    // instead of at the first listing.
    if (root_.length == 0 || !src_->read(root_.offset, first, sizeof first)) return false;
    places_ = std::make_unique<DirPlaces>(DirPlace{root_.offset, root_.length});
    // The field on the disc is 32 bytes wide; a DOS label holds 11, so the rest is cut before the
    // padding spaces are dropped.
    for (int i = 40; i < 40 + 11 && pvd[i] != 0; ++i) label_.push_back(static_cast<char>(pvd[i]));
    while (!label_.empty() && label_.back() == ' ') label_.pop_back();
    return true;
}

bool IsoVolume::read_dir(const Extent& dir, std::vector<Record>& out) const {
    out.clear();
    // The length comes from the image, so the cap bounds the work a false value can cause and
    // keeps `at` far from wrapping.
    uint32_t length = std::min(dir.length, kMaxDirBytes);
    uint8_t sector[kSector];
    bool any = false;
    bool pending = false;         // the last record said more extents follow
    std::string pending_raw;      // its recorded name, which the next extent repeats
    const DosClock clock;
    for (uint32_t at = 0; at < length; at += kSector) {
        if (!src_->read(dir.offset + at, sector, sizeof sector)) break;  // unreadable: the search ends
        any = true;
        uint32_t end = std::min(kSector, length - at);
        for (uint32_t pos = 0; pos < end;) {
            const uint8_t* r = sector + pos;
            uint32_t size = r[0];
            // A zero length ends the records of this sector; a record that
            // is too short or runs past the sector leaves the rest unreadable.
            if (size < kMinRecord || pos + size > end || 33u + r[32] > size) break;
            // Advance before the skips below: their `continue` would otherwise meet the same
            // record forever.
            pos += size;
            uint8_t flags = r[25];
            uint8_t name_len = r[32];
            if (flags & kFlagAssociated) continue;
            if (name_len == 1 && (r[33] == 0 || r[33] == 1)) continue;  // "." and ".."
            std::string raw(reinterpret_cast<const char*>(r + 33), name_len);
            Extent e{(static_cast<uint64_t>(le32(r + 2)) + r[1]) * block_bytes_, le32(r + 10)};
            // `pending` is set only after a record has been stored, so out.back() exists here.
            // Recorded names are compared because different ones can shorten alike: LONGNAME1.TXT
            // and LONGNAME2.TXT both become LONGNAME.TXT.
            if (pending && raw == pending_raw) {
                out.back().extents.push_back(e);
                // The sum is 64-bit, since extents of up to 4 GB each can together exceed 32 bits.
                out.back().size += e.length;
            } else {
                Record rec;
                rec.name = dos_name(r + 33, name_len);
                rec.attr = static_cast<uint8_t>(ATTR_READONLY | (flags & kFlagHidden ? ATTR_HIDDEN : 0) |
                                                (flags & kFlagDirectory ? ATTR_DIRECTORY : 0));
                record_datetime(clock, r + 18, rec.date, rec.time);
                rec.size = rec.attr & ATTR_DIRECTORY ? 0 : e.length;
                rec.extents.push_back(e);
                out.push_back(std::move(rec));
            }
            pending = (flags & kFlagMoreExtents) != 0;
            pending_raw = std::move(raw);
        }
    }
    // True once one sector was read, even if it held no entries, which tells an empty directory
    // from an unreadable one.
    return any;
}

bool IsoVolume::find_dir(const std::vector<std::string>& parts, Extent& out) const {
    DirPlace found;
    auto child = [this](DirPlace parent, const std::string& name, DirPlace& next) {
        std::vector<Record> records;
        if (!read_dir(Extent{parent.start, parent.length}, records)) return false;
        // Files are left out before the name is matched, so a file whose shortened name equals the
        // directory's cannot be picked in its place.
        std::vector<Record> dirs;
        for (Record& r : records)
            if (r.attr & ATTR_DIRECTORY) dirs.push_back(std::move(r));
        const Record* hit = pick_by_name(dirs, name);
        if (!hit) return false;
        next = DirPlace{hit->extents.front().offset, hit->extents.front().length};
        return true;
    };
    if (!places_->find(parts, found, child)) return false;
    out = Extent{found.start, found.length};
    return true;
}

bool IsoVolume::list(const std::string& dir, std::vector<DirEntry>& out) const {
    out.clear();
    std::vector<std::string> parts;
    Extent where{};
    std::vector<Record> records;
    if (!split_below_root(dir, parts) || !find_dir(parts, where) || !read_dir(where, records)) return false;
    for (const Record& r : records) {
        // DirEntry gets a 32-bit size, so a 5 GB file is listed as 4294967295 bytes; open_file
        // still passes on the full size.
        out.push_back(DirEntry{r.name, r.attr, r.date, r.time, static_cast<uint32_t>(std::min<uint64_t>(r.size, 0xFFFFFFFFu)),
                               r.attr & ATTR_DIRECTORY ? r.extents.front().offset : 0});
        // A walk lists the subdirectories next: they are found without
        // reading this directory again.
        if (r.attr & ATTR_DIRECTORY) places_->note(parts, r.name, DirPlace{r.extents.front().offset, r.extents.front().length});
    }
    return true;
}

bool IsoVolume::label(std::string& out) const {
    if (label_.empty()) return false;
    out = label_;
    return true;
}

std::unique_ptr<InFile> IsoVolume::open_file(const std::string& path) const {
    std::vector<std::string> parts;
    // An empty list means the path is the root itself, which is no file, and parts.back() needs at
    // least one element.
    if (!split_below_root(path, parts) || parts.empty()) return nullptr;
    std::string name = parts.back();
    parts.pop_back();
    Extent where{};
    std::vector<Record> records;
    if (!find_dir(parts, where) || !read_dir(where, records)) return nullptr;
    const Record* found = pick_by_name(records, name);
    if (!found || (found->attr & ATTR_DIRECTORY)) return nullptr;
    std::vector<ByteRun> extents;
    for (const Extent& e : found->extents) extents.push_back(ByteRun{e.offset, e.length});
    return extent_file(src_, extents, found->size);
}

FreeSpace IsoVolume::space() const {
    // Up to 65535 blocks fit the 16-bit count and are reported exactly, one block per unit. From
    // 65536 on, space_figures gets the total in bytes instead, 134217728 for that many 2048-byte
    // blocks.
    if (volume_blocks_ <= 0xFFFF)
        return FreeSpace{1, 0, static_cast<uint16_t>(block_bytes_), static_cast<uint16_t>(volume_blocks_)};
    return space_figures(static_cast<uint64_t>(volume_blocks_) * block_bytes_, 0);
}

}  // namespace host
