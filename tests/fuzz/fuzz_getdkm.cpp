// Feeds arbitrary bytes to the database reader. Whatever it accepts must be
// a consistent catalogue (every index inside the tables) that saves and
// reads back to the same bytes, and that stays consistent while its disks
// are removed one by one; nothing may crash, hang or read out of bounds,
// and nothing may leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/catalog.h"
#include "core/maint.h"
#include "dbfile/dbfile.h"
#include "host/files.h"
#include "tests/fuzz/quietconsole.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool setup() {
    fuzzsupport::quiet_console();
    cfg.maxfiles = 300;
    cfg.maxsubdirs = 40;
    cfg.maxdisks = 20;
    check(alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks));
    initroot();
    return true;
}

LoadStatus load(std::string bytes) {
    dbdiscard();
    freeall();
    auto in = host::memory_file(std::move(bytes));
    uint8_t buffer[dbf::READBUF_BYTES];
    dbf::DbIn reader(*in, buffer, sizeof buffer);
    LoadReport report;
    return dbread(reader, report);
}

void check_consistent() {
    check(cat.ns >= 1 && cat.dirpath[0] != nullptr);
    for (uint16_t i = 1; i < cat.ns; ++i) check(cat.dirdisk[i] < cat.nv && cat.dirpath[i] != nullptr);
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        check(diskof(f) < cat.nv);
        check(ismember(f) ? f.dir < i : f.dir < cat.ns);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setup();
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (load(input) != LoadStatus::ok) {
        check(cat.nv == 0 && cat.nf == 0 && cat.ns == 1);
        return 0;
    }
    check_consistent();
    dbf::DbOut first;
    check(dbwrite(first));
    check(load(first.bytes()) == LoadStatus::ok);
    dbf::DbOut second;
    check(dbwrite(second));
    check(second.bytes() == first.bytes());
    while (cat.nv > 0) {
        uint16_t nv = cat.nv;
        check(deldisk(cat.disks[0].name, "deleted") == 0);
        check(cat.nv == nv - 1);
        check_consistent();
    }
    check(cat.nf == 0 && cat.ns == 1);
    return 0;
}
