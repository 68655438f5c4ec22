// Loading and saving a full database (16,378 file entries on 300 disks, with
// subdirectories, library members, comments and categories), next to plain
// reads and writes of the same bytes through the same file layer, so the
// cost of the record layout itself can be told from the cost of the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "core/catalog.h"
#include "dbfile/dbfile.h"
#include "host/files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t FILES = 16378;

void add(const char* name, const char* ext, uint16_t disk, uint16_t dir, const char* comment, const char* category) {
    filerec& f = cat.files[cat.nf];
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
    ++cat.nf;
}

// Fills the tables the way adding 300 disks would.
void build() {
    cfg.maxfiles = FILES + 1;
    cfg.maxsubdirs = 600;
    cfg.maxdisks = 300;
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) std::abort();
    initroot();
    for (uint16_t d = 0; d < 300 && cat.nf < FILES; ++d) {
        char label[12];
        std::snprintf(label, sizeof label, "DISK%03u", d);
        padname(label, cat.disks[d].name);
        cat.disks[d].total = 1457664;
        cat.disks[d].free = 20480;
        cat.disks[d].indexed = 0x12EF;
        cat.disks[d].boot = 'N';
        cat.nv = d + 1;
        add("", "ID", d, 0, d % 3 == 0 ? "Backup of the accounts" : nullptr, "WORK");
        char path[20];
        std::snprintf(path, sizeof path, "\\DATA\\SET%03u", d);
        cat.dirpath[cat.ns] = strsave(path);
        cat.dirdisk[cat.ns] = d;
        uint16_t sub = cat.ns++;
        for (int i = 0; i < 54 && cat.nf < FILES; ++i) {
            char name[9];
            std::snprintf(name, sizeof name, "FILE%04d", i);
            if (i == 20) {
                uint16_t zip = cat.nf;
                add("PACK", "ZIP", d, 0, nullptr, nullptr);
                for (int m = 0; m < 5 && cat.nf < FILES; ++m) add(name, "DOC", d | MEMBER_BIT, zip, nullptr, nullptr);
            } else if (i == 30) {
                add("", "ID", d, sub, nullptr, nullptr);
            } else {
                add(name, i % 2 ? "TXT" : "EXE", d, i < 30 ? 0 : sub, i % 7 == 0 ? "Old version, keep" : nullptr,
                    i % 11 == 0 ? "GAMES" : nullptr);
            }
        }
    }
}

struct Setup {
    fs::path dir = fs::temp_directory_path() / "dkm_bench_dbfile";
    fs::path file = dir / "BENCH.DIR";
    std::string bytes;
    Setup() {
        fs::create_directories(dir);
        build();
        dbf::DbOut out;
        if (!dbwrite(out) || cat.nf != FILES) std::abort();
        bytes = out.bytes();
        auto f = host::open_out(file.string());
        if (!f || !f->write(bytes.data(), bytes.size()) || !f->commit()) std::abort();
    }
    ~Setup() { fs::remove_all(dir); }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_LoadDatabase(benchmark::State& state) {
    Setup& s = setup();
    uint8_t buffer[dbf::READBUF_BYTES];
    for (auto _ : state) {
        dbdiscard();
        freeall();
        auto in = host::open_in(s.file.string());
        dbf::DbIn reader(*in, buffer, sizeof buffer);
        LoadReport report;
        if (dbread(reader, report) != LoadStatus::ok) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_PlainRead(benchmark::State& state) {
    Setup& s = setup();
    uint8_t buffer[dbf::READBUF_BYTES];
    for (auto _ : state) {
        auto in = host::open_in(s.file.string());
        size_t total = 0;
        for (long got; (got = in->read(buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(got);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveDatabase(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        auto f = host::open_out(s.file.string());
        dbf::DbOut out(f.get());
        if (!dbwrite(out) || !f->commit()) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        auto f = host::open_out(s.file.string());
        if (!f->write(s.bytes.data(), s.bytes.size()) || !f->commit()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

// The layout alone, into memory: what a save costs before the disk.
void BM_LayoutOnly(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        dbf::DbOut out;
        dbwrite(out);
        benchmark::DoNotOptimize(out.bytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
