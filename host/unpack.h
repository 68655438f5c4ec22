// Archives and compressed files, read through libarchive: a compressed
// stream (gzip, xz, bzip2, zstd) of one file, or an archive (ZIP, 7z,
// RAR, tar and its compressed forms). Everything in one is unpacked into a
// store at once, one pass over the source, so that a disk read from it
// never goes back to the archive.
//
// What is unpacked is outside data: the bytes written are counted and the
// sizes the archive claims are never trusted, names are kept only as paths
// below the archive's root (no "..", no leading "/"), and no external
// program is ever started to decompress anything.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/fat.h"
#include "host/spillstore.h"

namespace host {

// At most this many bytes are unpacked from one source:
// DKMUNPACK_LIMIT ("4G", "700M", "1440K" or a byte count), 4 GiB when it
// is not set or not a size.
uint64_t unpack_limit();

// True when `src` begins as a compressed stream or an archive of a kind
// that unpack() reads.
bool looks_packed(ByteSource& src);

struct PackedEntry {
    enum class Kind { file, directory, other };   // other: a link, a device
    std::vector<std::string> parts;   // the path below the archive's root, as stored
    Kind kind = Kind::file;
    uint64_t offset = 0;              // a file's bytes in the store
    uint64_t size = 0;
    bool readable = true;             // false: encrypted, only its size is known
    time_t mtime = 0;
};

struct Unpacked {
    std::shared_ptr<SpillStore> store;   // null when it could not be unpacked
    std::vector<PackedEntry> entries;    // in the archive's order
    bool stream = false;                 // a compressed file, no archive: the store is that file
    std::string why;                     // with no store: why
};

Unpacked unpack(ByteSource& src);

}  // namespace host
