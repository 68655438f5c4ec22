// FAT volumes read by our own code, without mounting: FAT12, FAT16 and
// FAT32 from the boot sector's BPB, and the old 160/180/320/360 KB disks
// that have no BPB from their size and media byte. Everything on the volume
// is outside data: every field is checked before it is used, cluster chains
// and directories are walked with loop protection, and a volume whose
// geometry does not fit the image is refused (the drive is not ready).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/drives.h"
#include "host/files.h"
#include "host/dirplaces.h"
#include "host/volume.h"

namespace host {

// Random access to the bytes of a volume (an image file, a device, memory).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at `offset`; false when they are not all there.
    virtual bool read(uint64_t offset, void* buffer, size_t n) = 0;
    // Writes exactly n bytes at `offset`; false when refused or failed.
    virtual bool write(uint64_t offset, const void* data, size_t n) = 0;
    // False when the medium is write-protected (writes would fail).
    virtual bool writable() const = 0;
    // Forces written bytes to the medium.
    virtual bool sync() = 0;
};

// A source over bytes in memory; `writable` decides whether writes go
// through (they change the copy held by the source).
std::shared_ptr<ByteSource> memory_source(std::string bytes, bool writable);

// A byte of a name read from a disk as it may be shown: bytes that would
// change the meaning of a path or pattern built from the name, or that are
// not text at all, are shown as "_".
uint8_t safe_name_byte(uint8_t c);

enum class FatType { fat12, fat16, fat32 };

class FatVolume : public Volume {
public:
    // Reads the boot sector and the first FAT; null when `source` holds no
    // FAT volume we can trust.
    static std::unique_ptr<FatVolume> open(std::shared_ptr<ByteSource> source);

    FatType type() const { return type_; }
    uint32_t clusters() const { return clusters_; }
    uint32_t cluster_bytes() const { return cluster_bytes_; }
    // DOS's four free-space figures.
    FreeSpace space() const override;
    uint32_t free_clusters() const;

    // The entries of the directory `dir` (below the root: "\" or
    // "\GAMES\CHESS"), in on-disk order, without deleted, long-name and
    // volume-label entries. False when the directory is not there, cannot be
    // read, or lies inside itself (a loop).
    bool list(const std::string& dir, std::vector<DirEntry>& out) const override;
    // The root directory's volume-label entry.
    bool label(std::string& out) const override;
    // Renames the label entry or creates one in the first free root slot,
    // stamped with `date`/`time`, and updates the boot sector's label field
    // where there is one. Nothing else on the volume changes.
    LabelResult setlabel(const std::string& name, uint16_t date, uint16_t time) override;
    // A file on the volume ("\DIR\FILE.EXT"), or null.
    std::unique_ptr<InFile> open_file(const std::string& path) const override;

private:
    struct Entry {            // one live directory entry
        std::string name;     // NAME.EXT as shown (unsafe bytes replaced)
        uint8_t attr;
        uint16_t time, date;
        uint32_t size;
        uint32_t cluster;
    };
    struct RawDir {           // a directory's slots and where they live
        std::vector<uint8_t> bytes;
        std::vector<uint64_t> offsets;  // byte offset on the volume of each 32-byte slot
    };

    explicit FatVolume(std::shared_ptr<ByteSource> source) : src_(std::move(source)) {}
    bool parse_bpb(const uint8_t* boot);
    bool parse_old_disk();
    bool finish_geometry();
    uint32_t next_cluster(uint32_t cluster) const;
    bool is_data_cluster(uint32_t c) const { return c >= 2 && c < clusters_ + 2; }
    bool is_end_mark(uint32_t value) const;
    uint64_t cluster_offset(uint32_t c) const;
    // The chain from `first`, cut at a loop, a free or bad entry, or a
    // cluster out of range; at most `limit` clusters.
    std::vector<uint32_t> chain(uint32_t first, uint64_t limit) const;
    bool read_dir(uint32_t cluster, RawDir& out) const;   // cluster 0: the root
    void entries_of(const RawDir& raw, std::vector<Entry>& out) const;
    bool find_dir(const std::vector<std::string>& parts, uint32_t& cluster) const;
    bool find_entry(const std::vector<std::string>& parts, Entry& out) const;

    std::shared_ptr<ByteSource> src_;
    FatType type_ = FatType::fat12;
    uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0, cluster_bytes_ = 0;
    uint32_t reserved_ = 0, fats_ = 0, fat_sectors_ = 0, root_entries_ = 0;
    uint64_t total_sectors_ = 0;
    uint64_t root_offset_ = 0;       // fixed root directory (FAT12/16)
    uint64_t data_offset_ = 0;
    uint32_t root_cluster_ = 0;      // FAT32
    uint32_t clusters_ = 0;
    uint32_t boot_label_offset_ = 0; // 0 when the boot sector has no label field
    uint32_t backup_boot_sector_ = 0;// FAT32 copy of the boot sector, 0 when none
    std::vector<uint8_t> fat_;
    mutable std::unique_ptr<DirPlaces> places_;   // the directories met, made at the first look
};

}  // namespace host
