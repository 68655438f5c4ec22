// Any bytes as a hard disk: read its partition table and the chain of
// extended boot records, then open and walk the FAT volume in every
// partition found. Nothing may crash, hang or read outside the bytes, and
// every partition found lies inside the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/fat.h"
#include "host/partition.h"
#include "tests/fuzz/volumewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto disk = host::memory_source(std::string(reinterpret_cast<const char*>(data), size), false);
    std::vector<host::Partition> parts;
    if (host::dos_partitions(*disk, parts) != host::PartitionTable::ok) return 0;
    for (const host::Partition& p : parts) {
        if (p.sectors == 0 || (p.first + p.sectors) * 512 > size) std::abort();
        if (auto vol = host::FatVolume::open(host::partition_source(disk, p))) fuzzsupport::visit(*vol);
    }
    return 0;
}
