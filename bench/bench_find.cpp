// Finding files in the largest catalogue the limits allow (16,379 entries
// on 300 disks): F with a wildcard as a user runs it, the whole program fed
// its keys on standard input and listing every page, next to `grep -c` over
// a text dump of the same entries; and the sort by two keys (extension,
// then name) of all of them next to `sort` of that dump.
//
// Every run of the program waits out its banner (two seconds, ending at a
// change of the clock's second), so each run starts just after a second
// begins, and F is timed as the difference between a session that runs it
// fifty times and one that only starts and quits. The sort is timed inside
// this process, as P calls it, apart from the listing.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/shelf.h"
#include "core/catalog.h"
#include "reports/reports.h"

namespace {

using shelf::Clock;
using shelf::timed;
using shelf::write;

constexpr int FINDS = 50;
const char* const EXTS[] = {"C", "H", "TXT", "EXE", "DOC", "BAK", "OBJ"};

// Names of their own on every disk.
shelf::File file(uint16_t d, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03u%04d", d, (i * 7919) % 10000);
    return {name, EXTS[i % 7], static_cast<uint32_t>(100 + i * 37),
            static_cast<uint16_t>((10 + i % 20) << 9 | (1 + i % 12) << 5 | (1 + i % 28)),
            static_cast<uint16_t>(i % 24 << 11)};
}

}  // namespace

int main() {
    std::string dump = shelf::build(file);
    shelf::fs::path dir = shelf::folder("dkm_bench_find", dump);
    uint32_t matches = 0;
    for (uint16_t i = 0; i < cat.nf; ++i) matches += std::string(cat.files[i].ext) == "C";

    // F, 1, the file spec *.C and an empty line; PgDn for every page and more
    // (the end's prompt ignores it); q back to the menu.
    std::string find = "F1\r*.C\r\r";
    for (uint32_t p = 0; p < matches / 22 + 2; ++p) find += "\x1b[6~";
    find += "q";
    std::string session;
    for (int k = 0; k < FINDS; ++k) session += find;
    write(dir / "find.keys", session + "\x11");
    write(dir / "quit.keys", "\x11");

    std::string program = shelf::program(dir);
    double quit = timed(program + "quit.keys", true);
    double finds = timed(program + "find.keys", true);
    double f = (finds - quit) / FINDS;
    double grep = timed("grep -c '^[^|]*|C|' '" + (dir / "dump.txt").string() + "' >/dev/null", false);

    // Every entry sorted by extension, then name.
    selection.nsel = cat.nf;
    sortkeys.count = 2;
    sortkeys.keys[0] = KEY_EXT;
    sortkeys.keys[1] = KEY_NAME;
    sortkeys.directions[0] = sortkeys.directions[1] = 1;
    double sortin = 1e9;
    for (int r = 0; r < shelf::RUNS; ++r) {
        for (uint16_t i = 0; i < cat.nf; ++i) cat.sel[i] = i;
        auto start = Clock::now();
        qsortidx(cat.sel, selection.nsel,
                 [](const uint16_t* a, const uint16_t* b) { return filecmp(sortkeys, 0, a, b); });
        sortin = std::min(sortin, std::chrono::duration<double>(Clock::now() - start).count());
    }
    double sort = timed("sort -t'|' -k2,2 -k1,1 '" + (dir / "dump.txt").string() + "' >/dev/null", false);

    std::printf("catalogue: %u entries on %u disks, %u with extension C (%u screen pages)\n", cat.nf, cat.nv, matches,
                matches / 22 + 1);
    std::printf("diskomat start and quit (banner included)      %8.1f ms\n", quit * 1e3);
    std::printf("diskomat start, F *.C %d times, quit          %8.1f ms\n", FINDS, finds * 1e3);
    std::printf("F *.C, every page listed (difference / %d)     %8.1f ms\n", FINDS, f * 1e3);
    std::printf("grep -c over the dump                          %8.1f ms   F / grep = %.2f\n", grep * 1e3, f / grep);
    std::printf("sort by extension and name, in the program     %8.1f ms\n", sortin * 1e3);
    std::printf("sort -t'|' -k2,2 -k1,1 of the dump             %8.1f ms   sort in program / sort = %.2f\n",
                sort * 1e3, sortin / sort);
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) shelf::fs::remove_all(dir);
    return 0;
}
