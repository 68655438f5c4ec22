// CD-ROM images read as DOS saw a CD through its CD-ROM extensions: the
// ISO 9660 primary volume descriptor and its directory records, nothing of
// Joliet or Rock Ridge. Names lose their ";1" version and a trailing dot and
// are cut to 8.3 the way DOS cut them; every entry is read-only, the hidden
// flag is the hidden attribute; dates are the recording dates in local
// time. A file recorded in several extents is one file; associated files
// are left out. The disc is read only and has no free space.
//
// Everything on the image is outside data: records that are too short, run
// past their sector or name extents past the image are dropped or read as
// errors, and a directory that leads back into one of its own ancestors is
// not there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/fat.h"
#include "host/dirplaces.h"
#include "host/volume.h"

namespace host {

class IsoVolume : public Volume {
public:
    // `source` is the disc's 2048-byte sectors, one after another; null when
    // it holds no primary volume descriptor we can use.
    static std::unique_ptr<IsoVolume> open(std::shared_ptr<ByteSource> source);

    FreeSpace space() const override;
    bool list(const std::string& dir, std::vector<DirEntry>& out) const override;
    bool label(std::string& out) const override;
    LabelResult setlabel(const std::string&, uint16_t, uint16_t) override { return LabelResult::failed; }
    std::unique_ptr<InFile> open_file(const std::string& path) const override;

private:
    struct Extent {
        uint64_t offset;   // bytes from the start of the disc
        uint32_t length;   // bytes
    };
    struct Record {        // one entry as DOS shows it
        std::string name;
        uint8_t attr;
        uint16_t date, time;
        uint64_t size;
        std::vector<Extent> extents;
    };

    explicit IsoVolume(std::shared_ptr<ByteSource> source) : src_(std::move(source)) {}
    bool read_pvd(const uint8_t* pvd);
    bool read_dir(const Extent& dir, std::vector<Record>& out) const;
    bool find_dir(const std::vector<std::string>& parts, Extent& out) const;

    std::shared_ptr<ByteSource> src_;
    uint32_t block_bytes_ = 2048;
    uint32_t volume_blocks_ = 0;
    std::string label_;
    Extent root_{};
    mutable std::unique_ptr<DirPlaces> places_;   // the directories met, from read_pvd on
};

}  // namespace host
