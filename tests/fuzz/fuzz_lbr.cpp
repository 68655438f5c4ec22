// Feeds arbitrary bytes to the LBR reader: no input may crash, hang, read
// out of bounds or leak, and members always land right behind their library.
#include "tests/fuzz/libfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return libfuzz::run(data, size, lbrscan);
}
