// The largest catalogue the configuration screen allows (16,379 entries on
// some 270 disks, with subdirectories, library members, comments and
// categories) read and written whole, as a user does it: split by dkmsplit
// (half the disks marked, both outputs written), and loaded and saved again
// by diskomat (W over the file loaded, its .BAK made), and the largest a
// configuration file allows (32,767 entries) loaded and saved; each whole
// program fed its keys on standard input, next to `cp` of the same bytes flushed to disk as each
// program flushes what it writes, whole process against whole process,
// alternating.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "dbfile/dbfile.h"
#include "bench/bigcatalogue.h"
#include "bench/shelf.h"

namespace fs = std::filesystem;

namespace {

using shelf::write;

// cp of the catalogue, flushed to disk as each program flushes what it
// writes.
std::string copyandsync(const fs::path& dir) {
    return "cp '" + (dir / "BENCH.DIR").string() + "' '" + (dir / "COPY.DIR").string() + "' && sync '" +
           (dir / "COPY.DIR").string() + "'";
}

// The catalogue in tables of `files` entries, saved in a fresh folder.
shelf::fs::path catalogue(uint16_t files, const char* name) {
    cat.nv = 0;   // no screen to tell of the freeing
    freeall();
    freetabs();
    bench::bigcatalogue(files);
    return shelf::folder(name, "");
}

// diskomat loads the file named on its command line, W and Enter save it
// under that name, ^Q leaves: next to cp of its bytes and sync.
shelf::Compared loadandsave(const fs::path& dir) {
    write(dir / "save.keys", "W\r\x11");
    return shelf::compare(shelf::program(dir) + "save.keys", copyandsync(dir));
}

}  // namespace

int main() {
    fs::path dir = catalogue(shelf::FILES, "dkm_bench_split");

    // The three names as offered (the outputs exist, made empty below or
    // left by the run before: Y to overwrite each), then Space marks a disk
    // and steps on to the next: the first half of the disks marked.
    const uint16_t marked = cat.nv / 2;
    std::string keys = "\r\ry\ry" + std::string(marked, ' ') + "W";
    write(dir / "split.keys", keys);
    write(dir / "1ST_HALF.DIR", "");
    write(dir / "2ND_HALF.DIR", "");
    shelf::Compared split = shelf::compare(shelf::program(dir, "dkmsplit") + "split.keys", copyandsync(dir));
    shelf::Compared save = loadandsave(dir);

    uintmax_t in = fs::file_size(dir / "BENCH.DIR");
    uintmax_t first = fs::file_size(dir / "1ST_HALF.DIR"), second = fs::file_size(dir / "2ND_HALF.DIR");
    // Each output holds its share and a header and Root record of its own
    // (14 bytes of magic and version lines, 6 of counts, 7 of Root): a run
    // that failed leaves the empty files.
    if (first + second != in + 14 + 6 + 7) std::abort();
    std::printf("input: %u entries, %u subdirectories, %u disks, %ju bytes; outputs %ju + %ju bytes\n", cat.nf, cat.ns,
                cat.nv, in, first, second);

    // The most entries a configuration file may ask for: the index of the
    // entries must fit the small allocator's 65,535 bytes.
    fs::path large = catalogue(32767, "dkm_bench_split_large");
    shelf::Compared largesave = loadandsave(large);
    std::printf("larger input: %u entries, %u subdirectories, %u disks, %ju bytes\n", cat.nf, cat.ns, cat.nv,
                fs::file_size(large / "BENCH.DIR"));

    std::printf("%-48s %11s %11s  %-22s %7s\n", "work (median of alternating runs)", "program", "reference", "", "ratio");
    char what[64];
    std::snprintf(what, sizeof what, "dkmsplit, %u disks marked, both written", marked);
    shelf::row(what, split, "cp + sync");
    shelf::row("diskomat: load, W over the file, quit", save, "cp + sync");
    shelf::row("the same with 32,767 entries", largesave, "cp + sync");
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) {
        fs::remove_all(dir);
        fs::remove_all(large);
    }
    return 0;
}
