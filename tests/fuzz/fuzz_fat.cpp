// Any bytes as a FAT volume: open it, walk every directory it lists (depth
// first, as a scan would), read every file, look up and write the label.
// Nothing may crash, hang or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/fat.h"
#include "tests/fuzz/volumewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto vol = host::FatVolume::open(host::memory_source(std::string(reinterpret_cast<const char*>(data), size), true));
    if (!vol) return 0;
    fuzzsupport::visit(*vol);
    vol->setlabel("FUZZ", 0x21, 0);
    std::string label;
    vol->label(label);
    return 0;
}
