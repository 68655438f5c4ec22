// Any bytes as a CD-ROM image, in 2048-byte sectors or, when they look like
// one, raw 2352-byte sectors: open it, walk every directory, read every
// file and the label. Nothing may crash, hang or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/iso9660.h"
#include "host/rawcd.h"
#include "tests/fuzz/volumewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = host::memory_source(std::string(reinterpret_cast<const char*>(data), size), false);
    auto raw = host::raw_cd_source(bytes);
    auto vol = host::IsoVolume::open(raw ? raw : bytes);
    if (vol) fuzzsupport::visit(*vol);
    return 0;
}
