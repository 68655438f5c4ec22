// What the library reader fuzz targets share: a console that answers every
// wait at once, a small catalogue with a library entry at its end, and the
// checks that every walk must pass whatever bytes it was given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "host/files.h"
#include "library/reader.h"
#include "tests/fuzz/quietconsole.h"

namespace libfuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

inline bool setup() {
    fuzzsupport::quiet_console();
    // Small tables, so that inputs reach the file limit too.
    cfg.maxfiles = 40;
    check(alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks));
    initroot();
    cat.nv = 1;
    return true;
}

// The first byte chooses whether comments are read and whether the reader
// reads through the buffer; the rest is the library, read into the
// catalogue behind its entry.
inline int run(const uint8_t* data, size_t size, libreader reader) {
    static bool ready = setup();
    (void)ready;
    if (size == 0) return 0;
    cfg.libcomments = data[0] & 1;
    cat.nf = 0;
    filerec& library = cat.files[cat.nf++];
    library = filerec{};
    std::strcpy(library.name, "FUZZ");
    std::strcpy(library.ext, "LIB");
    auto file = host::memory_file(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    bufferedfile buffered(*file);
    DiskBuilder disk;
    CatalogueMembers members(disk, 0);
    if (data[0] & 2) reader(buffered, "A:\\FUZZ.LIB", members);
    else reader(*file, "A:\\FUZZ.LIB", members);
    // Members sit right behind their library and never fill the table.
    check(cat.nf >= 1 && cat.nf < cfg.maxfiles);
    for (uint16_t i = 1; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        check(ismember(f) && f.dir == 0 && diskof(f) == 0 && f.category == nullptr);
        check(std::strlen(f.name) <= 8 && std::strlen(f.ext) <= 3);
        check(f.comment == nullptr || std::strlen(f.comment) <= 64);
    }
    for (uint16_t i = 0; i < cat.nf; ++i) freestr(&cat.files[i].comment);
    return 0;
}

}  // namespace libfuzz
