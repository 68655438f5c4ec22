// Configuration files from anywhere: no input may crash, hang, leak or read
// out of bounds, and whatever is read must leave settings the program can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "host/files.h"
#include "core/speclist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        for (char*& m : macros)
            if (m == nullptr) m = static_cast<char*>(zalloc(23));
        return true;
    }();
    (void)ready;
    auto in = host::memory_file(std::string(reinterpret_cast<const char*>(data), size));
    ConfProgress progress;
    readconf(*in, progress);
    if (con.mode > ScreenMode::colour || con.rows < 2 || con.rows > 200 || cfg.maxfiles == 0 || cfg.maxsubdirs == 0 ||
        cfg.datestyle > 3)
        std::abort();
    for (int i = 0; i < 12; ++i)
        if (con.colortab[i] > (i < 4 ? 3 : 7)) std::abort();
    for (char* m : macros)
        if (m[22] != '\0') std::abort();
    // What was read must write back as a file that reads again.
    std::string again = confbytes();
    auto in2 = host::memory_file(again);
    ConfProgress progress2;
    if (progress.colorsread && readconf(*in2, progress2) == ConfRead::nomemory) std::abort();
    freespecs(&cfg.exceptions);
    return 0;
}
