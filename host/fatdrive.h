// A disk image or a block device as a drive: whatever imagefile finds in
// it (a FAT volume, whole, in a partition or in an ImageDisk file, or a
// CD-ROM image), read by our own code. The volume is opened afresh at every
// probe (DOS's disk reset), so a disk swapped or an image that appears later
// is seen.
#pragma once

#include <memory>
#include <string>

#include "host/drivemap.h"
#include "host/fat.h"
#include "host/imagefile.h"

namespace host {

// The bytes of an image file or block device; null when it cannot be
// opened for reading (or is neither), and then `why`, when given, says why.
std::shared_ptr<ByteSource> device_source(const std::string& path, std::string* why = nullptr);

class FatDrive : public MappedDrive {
public:
    explicit FatDrive(std::string image) : image_(std::move(image)) {}
    DriveState probe(FreeSpace& space) override;
    bool list(const std::string& dir, std::vector<DirEntry>& out) override;
    bool label(std::string& out) override;
    LabelResult setlabel(const std::string& name) override;
    std::shared_ptr<Volume> volume() override;
    bool read_failed() override { return disk_.reads && disk_.reads->failed(); }
    std::string next_in_source() override { return disk_.next_image; }
    std::string disk_source() override { return disk_.this_image; }
    std::string why_not_ready() override { return disk_.volume ? std::string() : image_ + ": " + disk_.why; }
    const std::string& image() const { return image_; }

private:
    std::string image_;
    OpenedImage disk_;
};

}  // namespace host
