// Any bytes as an ImageDisk file: decode its tracks, read every sector of
// the disk they make, and open and walk the FAT volume they hold. Nothing
// may crash, hang or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/fat.h"
#include "host/imd.h"
#include "tests/fuzz/volumewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = host::memory_source(std::string(reinterpret_cast<const char*>(data), size), false);
    auto disk = host::imd_source(*file);
    if (!disk) return 0;
    char sector[512];
    for (uint64_t at = 0; at + sizeof sector <= disk->size() && at < (uint64_t{4} << 20); at += sizeof sector)
        disk->read(at, sector, sizeof sector);
    if (auto vol = host::FatVolume::open(disk)) fuzzsupport::visit(*vol);
    return 0;
}
