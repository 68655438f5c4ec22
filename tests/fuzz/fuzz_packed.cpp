// Any bytes as a drive's source: a compressed file or an archive is
// unpacked (within a small limit) and what it holds is opened as a disk,
// the image in it or the tree of its files, and walked. Nothing may crash,
// hang, read outside the bytes, or leave a file behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/imagefile.h"
#include "tests/fuzz/volumewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A bomb is refused at this limit, long before the fuzzer's memory cap.
    static const bool limited = setenv("DKMUNPACK_LIMIT", "64M", 1) == 0;
    (void)limited;
    auto source = host::memory_source(std::string(reinterpret_cast<const char*>(data), size), false);
    host::OpenedImage disk = host::open_image_in(source);
    if (disk.volume) fuzzsupport::visit(*disk.volume);
    return 0;
}
