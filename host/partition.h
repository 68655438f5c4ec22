// Hard-disk images: the partition table in the master boot record and the
// chain of boot records of an extended partition. DOS gave drive letters to
// the FAT partitions it found there in this order: the first primary one
// (C:), then the logical drives of the extended partition in chain order,
// then the other primary ones.
//
// The table is outside data. A table whose entries run past the disk,
// overlap, or whose chain of extended boot records loops or leaves the
// extended partition is damaged, and such a disk has no partition we trust.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/fat.h"

namespace host {

struct Partition {
    uint64_t first = 0;     // 512-byte sectors from the start of the disk
    uint64_t sectors = 0;
    uint8_t type = 0;       // the partition type byte
};

enum class PartitionTable { none, damaged, ok };

// Reads the table of `disk`: with ok, `out` holds its FAT partitions in
// drive-letter order (possibly none); none when the first sector holds no
// partition table at all.
PartitionTable dos_partitions(ByteSource& disk, std::vector<Partition>& out);

// The bytes of one partition of `disk`.
std::shared_ptr<ByteSource> partition_source(std::shared_ptr<ByteSource> disk, const Partition& part);

}  // namespace host
