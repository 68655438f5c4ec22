// The inner loop of cataloguing a disk, the directory scan itself (the
// drive check, then dkmifl recording every entry into the catalogue
// tables), in absolute times: a 1.44 MB FAT image full of small files, and
// a host directory tree of 10,000 files. The image is made with mkfs.fat
// and mtools when the benchmark starts; without them that case is skipped.
// The whole program next to the tools a user would run instead is timed by
// bench/whole.sh.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"
#include "host/drives.h"
#include "host/terminal.h"
#include "bench/nullterminal.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    scratch::Dir folder{"dkm-bench"};
    std::string root = folder.path();
    std::string image;  // empty when it could not be made
    std::string tree = root + "/tree";
    Scratch() {
        for (int d = 0; d < 100; ++d) {
            std::string dir = tree + "/dir" + std::to_string(d / 10) + "/sub" + std::to_string(d);
            fs::create_directories(dir);
            for (int f = 0; f < 100; ++f) std::ofstream(dir + "/file" + std::to_string(f) + ".txt") << "0123456789";
        }
        // 12 directories of 220 files of 100 bytes fill the 2,847 clusters.
        std::string files = root + "/small";
        fs::create_directories(files);
        for (int f = 0; f < 220; ++f) std::ofstream(files + "/F" + std::to_string(f) + ".DAT") << std::string(100, 'x');
        std::string img = root + "/full.img";
        std::string cmd = "export MTOOLS_SKIP_CHECK=1; mkfs.fat -C " + img + " 1440 && for d in 1 2 3 4 5 6 7 8 9 10 11 12; do "
                          "mmd -i " + img + " ::D$d && mcopy -i " + img + " " + files + "/* ::D$d/ || exit 1; done";
        if (std::system(("{ " + cmd + "; } >/dev/null 2>&1").c_str()) == 0) image = img;
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Catalogue tables large enough for the tree, emptied before every scan;
// false when they cannot be had.
bool freshtables() {
    static bool made = false;
    if (!made) {
        cfg.maxfiles = 16000;
        cfg.maxsubdirs = 1000;
        cfg.maxdisks = 10;
        made = alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks);
        if (made) initroot();
    }
    for (uint16_t i = 1; i < cat.ns; ++i) freestr(&cat.dirpath[i]);
    cat.ns = 1;
    cat.nf = 0;
    cat.nv = 0;
    return made;
}

void scan(benchmark::State& state, const std::string& source) {
    NullTerminal terminal;
    host::set_console(&terminal);
    con = ConsoleState{};
    setenv("DKMDRIVE_B", source.c_str(), 1);
    host::reset_drives();
    host::Drive* d = host::drive('B');
    size_t entries = 0;
    for (auto _ : state) {
        if (!freshtables()) {
            state.SkipWithError("no memory for the catalogue tables");
            break;
        }
        host::FreeSpace s;
        if (d->probe(s) != host::DriveState::ready) {
            state.SkipWithError("drive not ready");
            break;
        }
        screenlines = 0;   // the pager never pauses the run
        DiskBuilder disk;
        disk.addmarker(0);
        CatalogueEntries sink(disk);
        ScanEnd end = dkmifl("B:\\", sink);
        entries = cat.nf;
        if (end != ScanEnd::complete) state.SkipWithError("the catalogue tables were too small");
        benchmark::DoNotOptimize(entries);
    }
    host::set_console(nullptr);
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ScanFullFloppyImage(benchmark::State& state) {
    if (scratch().image.empty()) {
        state.SkipWithError("mkfs.fat or mtools missing");
        return;
    }
    scan(state, scratch().image);
}
BENCHMARK(BM_ScanFullFloppyImage)->Unit(benchmark::kMillisecond);

void BM_ScanDirectoryTree10000(benchmark::State& state) { scan(state, scratch().tree); }
BENCHMARK(BM_ScanDirectoryTree10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
