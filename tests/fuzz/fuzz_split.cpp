// Feeds arbitrary bytes to dkmsplit's reader (the database corpus). What it
// accepts is divided in two by marks the bytes choose; each part must be a
// database the reader takes again, holding its share of the disks,
// subdirectories and entries, and saving back to the same bytes. Nothing
// may crash, hang, read out of bounds or leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "dbfile/dbfile.h"
#include "host/files.h"
#include "split/split.h"
#include "tests/fuzz/quietconsole.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

SplitRead read(std::string bytes) {
    auto in = host::memory_file(std::move(bytes));
    uint8_t buffer[dbf::READBUF_BYTES];
    dbf::DbIn reader(*in, buffer, sizeof buffer);
    LoadReport report;
    SplitRead status = splithead(reader, report);
    return status == SplitRead::ok ? splitbody(reader, report) : status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (fuzzsupport::quiet_console(), true);
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (read(input) != SplitRead::ok) return 0;
    const uint16_t nv = cat.nv, ns = cat.ns, nf = cat.nf;
    std::vector<uint16_t> marks(nv);
    for (uint16_t d = 0; d < nv; ++d) marks[d] = (static_cast<uint8_t>(cat.disks[d].name[0]) + d) & 1;
    std::string parts[2];
    for (uint16_t q = 0; q < 2; ++q) {
        dbf::DbOut out;
        check(dbwritedisks(out, marks.data(), q));
        parts[q] = out.bytes();
    }
    uint32_t disks = 0, subdirs = 0, files = 0;
    for (const std::string& part : parts) {
        check(read(part) == SplitRead::ok);
        disks += cat.nv;
        subdirs += cat.ns - 1u;
        files += cat.nf;
        dbf::DbOut again;
        check(dbwrite(again));
        check(again.bytes() == part);
    }
    check(disks == nv && subdirs == ns - 1u && files == nf);
    freetabs();
    return 0;
}
