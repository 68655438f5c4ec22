// Finding files in the largest catalogue the limits allow (16,379 entries
// on 300 disks): F with a wildcard as a user runs it, the whole program fed
// its keys on standard input and listing every page, next to `grep -c` over
// a text dump of the same entries; and the sort by two keys (extension,
// then name) of all of them next to `sort` of that dump.
//
// Every run of the program waits out its banner (two seconds, ending at a
// change of the clock's second), so each run starts just after a second
// begins, and F is timed as the difference between a session that runs it
// fifty times and one that only starts and quits. No menu key sorts yet, so
// the sort is timed inside this process, as the listing command will call
// it.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "dbfile/dbfile.h"
#include "dbfile/layout.h"
#include "reports/reports.h"
#include "bench/wholerun.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16_t FILES = 16379;
constexpr int RUNS = 3;
constexpr int FINDS = 50;
const char* const EXTS[] = {"C", "H", "TXT", "EXE", "DOC", "BAK", "OBJ"};

void add(const char* name, const char* ext, uint16_t disk, uint16_t dir, uint32_t size) {
    filerec& f = cat.files[cat.nf++];
    f = filerec{};
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    f.disk = disk;
    f.dir = dir;
    f.size = size;
    f.date = static_cast<uint16_t>((10 + cat.nf % 20) << 9 | (1 + cat.nf % 12) << 5 | (1 + cat.nf % 28));
    f.time = static_cast<uint16_t>(cat.nf % 24 << 11);
}

// 300 disks of a root marker, a subdirectory and 53 or 54 files; returns
// the text dump, one line per entry: name|ext|disk|path|size.
std::string build() {
    cfg.maxfiles = FILES;
    cfg.maxsubdirs = 600;
    cfg.maxdisks = 300;
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) std::abort();
    initroot();
    for (uint16_t d = 0; d < 300; ++d) {
        diskrec& disk = cat.disks[cat.nv++];
        char label[12];
        std::snprintf(label, sizeof label, "DISK%03u", d);
        padname(label, disk.name);
        disk.total = 1457664;
        disk.boot = 'N';
        char path[24];
        std::snprintf(path, sizeof path, "\\SRC\\PART%03u", d);
        cat.dirpath[cat.ns] = strsave(path);
        cat.dirdisk[cat.ns] = d;
        uint16_t sub = cat.ns++;
        add("", "ID", d, 0, 0);
        add("", "ID", d, sub, 0);
        for (int i = 0; cat.nf < FILES * (d + 1) / 300; ++i) {
            char name[9];
            std::snprintf(name, sizeof name, "F%03u%04d", d, (i * 7919) % 10000);
            add(name, EXTS[i % 7], d, i % 2 ? sub : 0, static_cast<uint32_t>(100 + i * 37));
        }
    }
    std::string dump;
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        dump += std::string(f.name) + "|" + f.ext + "|" + cat.disks[diskof(f)].name + "|" + cat.dirpath[f.dir] + "|" +
                std::to_string(f.size) + "\n";
    }
    return dump;
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

double timed(const std::string& command, bool aligned) { return bench::timed(command, RUNS, aligned); }

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("dkm_bench_find_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string dump = build();
    uint32_t matches = 0;
    for (uint16_t i = 0; i < cat.nf; ++i) matches += std::string(cat.files[i].ext) == "C";

    write(dir / "BENCH.CNF", confbytes());
    dbf::DbOut out;
    if (!dbwrite(out)) std::abort();
    write(dir / "BENCH.DIR", out.bytes());
    write(dir / "dump.txt", dump);

    // F, 1, the spec *.C and an empty line; PgDn for every page and more
    // (the end's prompt ignores it); q back to the menu.
    std::string find = "F1\r*.C\r\r";
    for (uint32_t p = 0; p < matches / 22 + 2; ++p) find += "\x1b[6~";
    find += "q";
    std::string session;
    for (int k = 0; k < FINDS; ++k) session += find;
    write(dir / "find.keys", session + "\x11");
    write(dir / "quit.keys", "\x11");

    std::string program = "cd '" + dir.string() + "' && DKMICNF=BENCH.CNF '" + DKM_BINARY_DIR +
                          "/diskomat' BENCH.CNF BENCH.DIR >/dev/null 2>&1 < ";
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
    for (int r = 0; r < RUNS; ++r) {
        for (uint16_t i = 0; i < cat.nf; ++i) cat.sel[i] = i;
        auto start = Clock::now();
        qsortidx(cat.sel, selection.nsel, filecmp);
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
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) fs::remove_all(dir);
    return 0;
}
