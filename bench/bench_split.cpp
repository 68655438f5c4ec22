// Splitting the largest catalogue the limits allow (16,379 entries on some
// 270 disks, with subdirectories, library members, comments and categories) as
// a user runs dkmsplit: the whole program fed its keys on standard input,
// half the disks marked, both outputs written; next to `cp` of the same
// bytes (a plain read and write of them), with and without flushing the
// copy to disk as dkmsplit flushes each output, and next to a dkmsplit run
// that stops at its first question (its start-up alone).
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

constexpr int RUNS = 5;

double timed(const std::string& command) { return shelf::timed(command, false, RUNS); }

}  // namespace

int main() {
    bench::bigcatalogue(shelf::FILES);
    fs::path dir = shelf::folder("dkm_bench_split", "");

    // The three names as offered (the outputs exist, made empty below or
    // left by the run before: Y to overwrite each), then Space marks a disk
    // and steps on to the next: the first half of the disks marked.
    const uint16_t marked = cat.nv / 2;
    std::string keys = "\r\ry\ry" + std::string(marked, ' ') + "W";
    write(dir / "split.keys", keys);
    write(dir / "stop.keys", "\x1b");
    write(dir / "1ST_HALF.DIR", "");
    write(dir / "2ND_HALF.DIR", "");

    std::string program = shelf::program(dir, "dkmsplit");
    double stop = timed(program + "stop.keys");
    double split = timed(program + "split.keys");
    std::string copy = "cp '" + (dir / "BENCH.DIR").string() + "' '" + (dir / "COPY.DIR").string() + "'";
    double cp = timed(copy);
    double cpsync = timed(copy + " && sync '" + (dir / "COPY.DIR").string() + "'");

    uintmax_t in = fs::file_size(dir / "BENCH.DIR");
    uintmax_t first = fs::file_size(dir / "1ST_HALF.DIR"), second = fs::file_size(dir / "2ND_HALF.DIR");
    // Each output holds its share and a header and Root record of its own
    // (14 bytes of magic and version lines, 6 of counts, 7 of Root): a run
    // that failed leaves the empty files.
    if (first + second != in + 14 + 6 + 7) std::abort();
    std::printf("input: %u entries, %u subdirectories, %u disks, %ju bytes; outputs %ju + %ju bytes\n", cat.nf, cat.ns,
                cat.nv, in, first, second);
    std::printf("dkmsplit start, Esc at the first name          %8.1f ms\n", stop * 1e3);
    std::printf("dkmsplit, %u disks marked, both written        %8.1f ms\n", marked, split * 1e3);
    std::printf("cp of the input                                %8.1f ms   dkmsplit / cp = %.1f\n", cp * 1e3,
                split / cp);
    std::printf("cp of the input and sync of the copy           %8.1f ms   dkmsplit / (cp + sync) = %.1f\n",
                cpsync * 1e3, split / cpsync);
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) fs::remove_all(dir);
    return 0;
}
