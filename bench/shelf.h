// What the benchmarks that run the whole program share: the largest
// catalogue the limits allow (16,379 entries on 300 disks, each with a
// root marker, a subdirectory and 53 or 54 files), saved with its
// configuration for the program to load, a text dump of its files for the
// tools a user would run instead, and the timing of whole processes, the
// program's with its keys from a file (so no banner pause) next to the
// reference doing the same work, alternating.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "dbfile/dbfile.h"
#include "dbfile/layout.h"

namespace shelf {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint16_t FILES = 16379;
constexpr uint16_t DISKS = 300;
constexpr int RUNS = 7;
// For a row whose processes take a few milliseconds: the noise of a
// machine is a large part of such a time, and more runs steady the median.
constexpr int SHORT_RUNS = 41;

struct File {
    std::string name, ext;
    uint32_t size;
    uint16_t date, time;
};
// The i-th file of disk d.
using FileMaker = File (*)(uint16_t d, int i);

inline void add(const File& spec, uint16_t disk, uint16_t dir) {
    filerec& f = cat.files[cat.nf++];
    f = filerec{};
    std::snprintf(f.name, sizeof f.name, "%s", spec.name.c_str());
    std::snprintf(f.ext, sizeof f.ext, "%s", spec.ext.c_str());
    f.disk = disk;
    f.dir = dir;
    f.size = spec.size;
    f.date = spec.date;
    f.time = spec.time;
}

// Fills the catalogue; the dump holds one line per file (markers left
// out): name|ext|disk|path|size|date|time.
inline std::string build(FileMaker make) {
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
        disk.boot = 'N';
        char path[24];
        std::snprintf(path, sizeof path, "\\SRC\\PART%03u", d);
        cat.dirpath[cat.ns] = strsave(path);
        cat.dirdisk[cat.ns] = d;
        uint16_t sub = cat.ns++;
        add({"", "ID", 0, 0, 0}, d, 0);
        add({"", "ID", 0, 0, 0}, d, sub);
        for (int i = 0; cat.nf < FILES * (d + 1) / DISKS; ++i) add(make(d, i), d, i % 2 ? sub : 0);
    }
    std::string dump;
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (f.name[0] == '\0') continue;
        dump += std::string(f.name) + "|" + f.ext + "|" + cat.disks[diskof(f)].name + "|" + cat.dirpath[f.dir] + "|" +
                std::to_string(f.size) + "|" + std::to_string(f.date) + "|" + std::to_string(f.time) + "\n";
    }
    return dump;
}

inline void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A fresh folder holding BENCH.CNF, BENCH.DIR (the catalogue as built) and
// dump.txt.
inline fs::path folder(const std::string& name, const std::string& dump) {
    fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::create_directories(dir);
    write(dir / "BENCH.CNF", confbytes());
    dbf::DbOut out;
    if (!dbwrite(out)) std::abort();
    write(dir / "BENCH.DIR", out.bytes());
    write(dir / "dump.txt", dump);
    return dir;
}

// A program (diskomat or dkmsplit) on the catalogue, its keys read from
// the file named after.
inline std::string program(const fs::path& dir, const char* name = "diskomat") {
    return "cd '" + dir.string() + "' && DKMICNF=BENCH.CNF '" + DKM_BINARY_DIR + "/" + name +
           "' BENCH.CNF BENCH.DIR >/dev/null 2>&1 < ";
}

// Seconds one run of a shell command takes, start to exit. A command that
// fails (a crash, a non-zero status) ends the benchmark: its time would
// be that of work not done.
inline double once(const std::string& command) {
    auto start = Clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "benchmark stopped: status %d from %s\n", status, command.c_str());
        std::exit(1);
    }
    return seconds;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Two whole processes doing the same work, run one after the other `runs`
// times (after one of each to warm the caches): the medians of their
// times and of the ratio a / b of each pair.
struct Compared {
    double a, b, ratio;
};
inline Compared compare(const std::string& a, const std::string& b, int runs = RUNS) {
    once(a);
    once(b);
    std::vector<double> as, bs, ratios;
    for (int r = 0; r < runs; ++r) {
        double ta = once(a), tb = once(b);
        as.push_back(ta);
        bs.push_back(tb);
        ratios.push_back(ta / tb);
    }
    return {median(as), median(bs), median(ratios)};
}

// One row of the comparison: what was done, both medians, the ratio.
inline void row(const char* what, const Compared& c, const char* reference) {
    std::printf("%-48s %8.1f ms %8.1f ms  %-22s %6.2fx\n", what, c.a * 1e3, c.b * 1e3, reference, c.ratio);
}

}  // namespace shelf
