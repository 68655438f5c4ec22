// Splitting the largest catalogue the limits allow (16,379 entries on 300
// disks, with subdirectories, library members, comments and categories) as
// a user runs dkmsplit: the whole program fed its keys on standard input,
// half the disks marked, both outputs written; next to `cp` of the same
// bytes (a plain read and write of them), with and without flushing the
// copy to disk as dkmsplit flushes each output, and next to a dkmsplit run
// that stops at its first question (its start-up alone).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "dbfile/dbfile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16_t FILES = 16379;
constexpr uint16_t DISKS = 300;
constexpr int RUNS = 5;

void add(const char* name, const char* ext, uint16_t disk, uint16_t dir, const char* comment, const char* category) {
    filerec& f = cat.files[cat.nf++];
    f = filerec{};
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    f.disk = disk;
    f.dir = dir;
    f.size = 1000u + cat.nf;
    f.date = 0x12EF;
    f.time = 0x6000;
    f.comment = comment ? strsave(comment) : nullptr;
    f.category = category ? strsave(category) : nullptr;
}

// 300 disks, each a root marker with a comment, a subdirectory, a ZIP with
// five members and some 50 files, a few with comments and categories.
void build() {
    cfg.maxfiles = FILES;
    cfg.maxsubdirs = 600;
    cfg.maxdisks = DISKS;
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) std::abort();
    initroot();
    for (uint16_t d = 0; d < DISKS; ++d) {
        diskrec& disk = cat.disks[cat.nv++];
        char label[12];
        std::snprintf(label, sizeof label, "DISK%03u", d);
        padname(label, disk.name);
        disk.total = 1457664;
        disk.free = 20480u * (d % 7);
        disk.indexed = 0x12EF;
        disk.boot = 'N';
        char path[20];
        std::snprintf(path, sizeof path, "\\DATA\\SET%03u", d);
        cat.dirpath[cat.ns] = strsave(path);
        cat.dirdisk[cat.ns] = d;
        uint16_t sub = cat.ns++;
        add("", "ID", d, 0, "Backup of the accounts", "WORK");
        add("", "ID", d, sub, nullptr, nullptr);
        for (int i = 0; cat.nf < FILES * (d + 1) / DISKS; ++i) {
            char name[9];
            std::snprintf(name, sizeof name, "FILE%04d", i % 10000);
            if (i == 20) {
                uint16_t zip = cat.nf;
                add("PACK", "ZIP", d, sub, nullptr, "ARCHIVE");
                for (int m = 0; m < 5 && cat.nf < FILES * (d + 1) / DISKS; ++m)
                    add(name, "DOC", d | MEMBER_BIT, zip, nullptr, nullptr);
            } else {
                add(name, i % 2 ? "TXT" : "EXE", d, i % 3 ? sub : 0, i % 7 == 0 ? "Old version, keep" : nullptr,
                    i % 11 == 0 ? "GAMES" : nullptr);
            }
        }
    }
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Seconds one shell command takes, the best of RUNS.
double timed(const std::string& command) {
    double best = 1e9;
    for (int r = 0; r < RUNS; ++r) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("dkm_bench_split_" + std::to_string(getpid()));
    fs::create_directories(dir);
    build();
    write(dir / "BENCH.CNF", confbytes());
    dbf::DbOut out;
    if (!dbwrite(out)) std::abort();
    write(dir / "BENCH.DIR", out.bytes());

    // The three names as offered (the outputs are there from the last run:
    // Y to overwrite each), then Space marks a disk and steps on to the
    // next: the first half of the disks marked.
    std::string keys = "\r\ry\ry" + std::string(DISKS / 2, ' ') + "W";
    write(dir / "split.keys", keys);
    write(dir / "stop.keys", "\x1b");
    write(dir / "1ST_HALF.DIR", "");
    write(dir / "2ND_HALF.DIR", "");

    std::string program = "cd '" + dir.string() + "' && DKMICNF=BENCH.CNF '" + DKM_BINARY_DIR +
                          "/dkmsplit' BENCH.CNF BENCH.DIR >/dev/null 2>&1 < ";
    double stop = timed(std::string("! { ") + program + "stop.keys; }");
    double split = timed(program + "split.keys");
    std::string copy = "cp '" + (dir / "BENCH.DIR").string() + "' '" + (dir / "COPY.DIR").string() + "'";
    double cp = timed(copy);
    double cpsync = timed(copy + " && sync '" + (dir / "COPY.DIR").string() + "'");

    uintmax_t in = fs::file_size(dir / "BENCH.DIR");
    uintmax_t first = fs::file_size(dir / "1ST_HALF.DIR"), second = fs::file_size(dir / "2ND_HALF.DIR");
    std::printf("input: %u entries, %u subdirectories, %u disks, %ju bytes; outputs %ju + %ju bytes\n", cat.nf, cat.ns,
                cat.nv, in, first, second);
    std::printf("dkmsplit start, Esc at the first name          %8.1f ms\n", stop * 1e3);
    std::printf("dkmsplit, %u disks marked, both written        %8.1f ms\n", DISKS / 2, split * 1e3);
    std::printf("cp of the input                                %8.1f ms   dkmsplit / cp = %.1f\n", cp * 1e3,
                split / cp);
    std::printf("cp of the input and sync of the copy           %8.1f ms   dkmsplit / (cp + sync) = %.1f\n",
                cpsync * 1e3, split / cpsync);
    if (std::getenv("DKM_BENCH_KEEP") == nullptr) fs::remove_all(dir);
    return 0;
}
