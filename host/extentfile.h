// A file on a volume read from the runs of bytes that hold it (a FAT
// volume's clusters, the extents of a CD-ROM file), one after another, up
// to the file's size. When the runs end before the size says, the rest
// cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/fat.h"
#include "host/files.h"

namespace host {

struct ByteRun {
    uint64_t offset;   // on the volume
    uint64_t length;
};

std::unique_ptr<InFile> extent_file(std::shared_ptr<ByteSource> src, const std::vector<ByteRun>& runs, uint64_t size);

}  // namespace host
