// What an image file or device mapped to a drive holds, found anew at every
// disk reset:
//   - a CD-ROM image: ISO 9660 in 2048-byte sectors, or raw 2352-byte
//     sectors (.bin) of mode 1 or mode 2 form 1;
//   - an ImageDisk floppy image (.IMD), holding a FAT volume;
//   - a FAT volume filling the whole image or device;
//   - a hard disk with a partition table: its first FAT partition, the one
//     DOS called C:. The path may end in ":" and a drive letter to name
//     another one, in the order DOS gave them letters ("disk.img:D" is the
//     partition DOS called D:). A path that names an existing file as it
//     stands is that file, colon and all;
//   - any of these compressed (gzip, xz, bzip2, zstd) or in an archive (ZIP,
//     7z, RAR, tar): an archive of images holds one disk per image, the
//     first in name order unless the path ends in ":" and the image's name
//     in it ("disks.zip:GAME2.IMG"); an archive of other files is the disk
//     of its tree (archivetree). What is unpacked is kept only while the
//     disk is read (spillstore), and no more than DKMUNPACK_LIMIT of it.
#pragma once

#include <memory>
#include <string>

#include "host/fat.h"
#include "host/files.h"
#include "host/volume.h"

namespace host {

// Notes the reads that failed on the source below it: on a disk that has
// already been found ready, each one is what DOS reported as a critical
// error.
class WatchedSource : public ByteSource {
public:
    explicit WatchedSource(std::shared_ptr<ByteSource> inner) : inner_(std::move(inner)) {}
    uint64_t size() const override { return inner_->size(); }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        bool ok = inner_->read(offset, buffer, n);
        failed_ = failed_ || !ok;
        return ok;
    }
    bool write(uint64_t offset, const void* data, size_t n) override { return inner_->write(offset, data, n); }
    bool writable() const override { return inner_->writable(); }
    bool sync() override { return inner_->sync(); }
    bool failed() const { return failed_; }
    void forget() { failed_ = false; }

private:
    std::shared_ptr<ByteSource> inner_;
    bool failed_ = false;
};

struct OpenedImage {
    std::shared_ptr<Volume> volume;          // null: not ready
    std::shared_ptr<WatchedSource> reads;    // what the volume reads through
    std::string why;                         // with no volume: why there is none
    // In an archive of several images: this one and the one after it, as
    // paths ("disks.zip:GAME1.IMG"); empty for anything else, and the next
    // after the last.
    std::string this_image, next_image;
    // For a disk unpacked from an archive or a compressed file: that file
    // and its stamp when it was unpacked; empty for any other disk.
    std::string packed_file;
    FileStamp packed_stamp;
};

OpenedImage open_image(const std::string& path);
// True when `disk` was unpacked from a file that is still as it was: what
// was unpacked from it stands, and a disk reset need not unpack it again.
bool still_unpacked(const OpenedImage& disk);
// What the bytes of `source` hold, found the same way.
OpenedImage open_image_in(std::shared_ptr<ByteSource> source);

}  // namespace host
