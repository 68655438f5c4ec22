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
#include "bench/bigcatalogue.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t FILES = 16379;

struct Setup {
    scratch::Dir folder{"dkm-bench-dbfile"};
    fs::path file = fs::path(folder.path()) / "BENCH.DIR";
    std::string bytes;
    Setup() {
        bench::bigcatalogue(FILES);
        dbf::DbOut out;
        if (!dbwrite(out) || cat.nf != FILES) std::abort();
        bytes = out.bytes();
        auto f = host::open_out(file.string());
        if (!f || !f->write(bytes.data(), bytes.size()) || !f->commit()) std::abort();
    }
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
