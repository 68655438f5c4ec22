// Any bytes as a FAT volume: open it, walk every directory it lists (depth
// first, as a scan would), read every file, look up and write the label.
// Nothing may crash, hang or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/fat.h"

namespace {

void walk(const host::FatVolume& vol, const std::string& dir, int depth, int& budget) {
    std::vector<host::DirEntry> entries;
    if (depth > 16 || --budget < 0 || !vol.list(dir, entries)) return;
    for (const host::DirEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        std::string path = dir == "\\" ? "\\" + e.name : dir + "\\" + e.name;
        if (e.attr & host::ATTR_DIRECTORY) {
            walk(vol, path, depth + 1, budget);
        } else if (auto f = vol.open_file(path)) {
            char buf[4096];
            for (int i = 0; i < 64 && f->read(buf, sizeof buf) > 0; ++i) {
            }
            f->seek(f->size() / 2);
            f->read(buf, sizeof buf);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto vol = host::FatVolume::open(host::memory_source(std::string(reinterpret_cast<const char*>(data), size), true));
    if (!vol) return 0;
    host::FreeSpace s = vol->space();
    (void)s;
    int budget = 256;
    walk(*vol, "\\", 0, budget);
    std::string label;
    vol->label(label);
    vol->setlabel("FUZZ", 0x21, 0);
    vol->label(label);
    return 0;
}
