// Finding files in the largest catalogue the limits allow (16,379 entries
// on 300 disks): F with a wildcard as a user runs it, the whole program fed
// its keys on standard input (start, load, F listing every page, quit),
// next to `grep` printing the same entries from a text dump of the
// catalogue, whole process against whole process, alternating. The sort by
// two keys (extension, then name) of every entry, the inner loop of P, is
// timed inside this process and printed as an absolute time.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/shelf.h"
#include "core/catalog.h"
#include "reports/reports.h"

namespace {

using shelf::Clock;
using shelf::write;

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

    // F and RETURN for every entry; PgDn for every page and more (the end's
    // prompt ignores it); q back to the menu.
    std::string find = "F\r";
    for (uint32_t p = 0; p < cat.nf / 22u + 2; ++p) find += "\x1b[6~";
    find += "q";
    write(dir / "find.keys", find + "\x11");

    // grep's output goes to a file: told /dev/null, GNU grep stops at the
    // first match and does not do the work.
    std::string program = shelf::program(dir);
    const std::string grep = "grep '|' '" + (dir / "dump.txt").string() + "' >'" + (dir / "grep.out").string() + "'";
    shelf::Compared f = shelf::compare(program + "find.keys", grep, shelf::SHORT_RUNS);

    // From the shell: --find over 100 such catalogues, next to grep -F over
    // one dump of them all; --export of one, next to cat of its dump.
    std::string hundred, dumps = "cd '" + dir.string() + "' && cat";
    for (int k = 0; k < 100; ++k) {
        std::string copy = "CAT" + std::to_string(k) + ".DIR";
        shelf::fs::copy_file(dir / "BENCH.DIR", dir / copy, shelf::fs::copy_options::overwrite_existing);
        hundred += " " + copy;
        dumps += " dump.txt";
    }
    std::system((dumps + " > dump100.txt").c_str());
    const std::string here = "cd '" + dir.string() + "' && ";
    const std::string shell = here + "'" + DKM_BINARY_DIR + "/diskomat' ";
    shelf::Compared many =
        shelf::compare(shell + "--find '*.C'" + hundred + " >found.out", here + "grep -F '|C|' dump100.txt >grep.out");
    shelf::Compared exported =
        shelf::compare(shell + "--export BENCH.DIR >found.out", here + "cat dump.txt >grep.out", shelf::SHORT_RUNS);

    // Every entry sorted by extension, then name.
    SortKeys keys;
    keys.count = 2;
    keys.keys[0] = KEY_EXT;
    keys.keys[1] = KEY_NAME;
    keys.directions[0] = keys.directions[1] = 1;
    double sortin = 1e9;
    for (int r = 0; r < shelf::RUNS; ++r) {
        for (uint16_t i = 0; i < cat.nf; ++i) cat.sel[i] = i;
        auto start = Clock::now();
        qsortidx(cat.sel, cat.nf, [&keys](const uint16_t* a, const uint16_t* b) { return filecmp(keys, 0, a, b); });
        sortin = std::min(sortin, std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("catalogue: %u entries on %u disks (%u screen pages), %u with extension C\n", cat.nf, cat.nv,
                cat.nf / 22u + 1, matches);
    std::printf("%-48s %11s %11s  %-22s %7s\n", "work (median of alternating runs)", "diskomat", "reference", "", "ratio");
    shelf::row("F of every entry, every page (start to exit)", f, "grep of the dump");
    shelf::row("--find '*.C' over 100 such catalogues", many, "grep -F, one dump");
    shelf::row("--export of one catalogue", exported, "cat of its dump");
    std::printf("%-48s %8.1f ms  (in the program, best of %d)\n", "sort of every entry by extension and name",
                sortin * 1e3, shelf::RUNS);
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) shelf::fs::remove_all(dir);
    return 0;
}
