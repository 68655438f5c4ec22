// The terminal side of the console: repainting the direct-mode screen by
// difference, DOS-calls output of a listing, and decoding a stream of keys.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "host/keydecode.h"
#include "host/terminal.h"
#include "host/video.h"
#include "bench/nullterminal.h"

namespace {

// A screen whose every cell changes between two repaints (a scroll of a
// full listing): the worst case.
void BM_RepaintWholeScreen(benchmark::State& state) {
    host::TextBuffer video;
    video.mode = 2;
    video.resize(25, 0x0720);
    host::ShownScreen shown;
    uint8_t round = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < video.cells.size(); i += 2) {
            video.cells[i] = static_cast<uint8_t>('A' + (i / 2 + round) % 26);
            video.cells[i + 1] = static_cast<uint8_t>(i % 320 < 160 ? 0x07 : 0x70);
        }
        std::string out = host::repaint(video, shown);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes/repaint"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RepaintWholeScreen);

// One row changes (a line typed at the prompt).
void BM_RepaintOneRow(benchmark::State& state) {
    host::TextBuffer video;
    video.mode = 1;
    video.resize(25, 0x0720);
    host::ShownScreen shown;
    host::repaint(video, shown);
    uint8_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int c = 0; c < 80; ++c) video.store(static_cast<uint32_t>(12 * 160 + c * 2), static_cast<uint8_t>('a' + (c + round) % 26), 0x07);
        benchmark::DoNotOptimize(host::repaint(video, shown));
    }
}
BENCHMARK(BM_RepaintOneRow);

// Listing lines on the DOS-calls screen: the text as glyphs, the cells kept
// in step, the screen scrolling at its bottom row.
void BM_ModeZeroListing(benchmark::State& state) {
    NullTerminal terminal;
    host::set_console(&terminal);
    con = ConsoleState{};
    scrclear(To::screen);
    const char line[] = "COMMAND  COM     25307 03-17-87 12:00:00 \fDOS330\t      \\UTIL\\ARCHIVE some comment";
    for (auto _ : state) {
        scrputs(line, To::screen);
        scrnewline(To::screen);
    }
    host::set_console(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (sizeof line - 1)));
}
BENCHMARK(BM_ModeZeroListing);

void BM_DecodeKeys(benchmark::State& state) {
    std::string burst;
    for (int i = 0; i < 100; ++i) burst += "abc\x1bOP\x1b[1;5D\xc3\xbc\x1bq\r";
    for (auto _ : state) {
        host::KeyDecoder d;
        for (char c : burst) d.feed(static_cast<uint8_t>(c));
        uint16_t k;
        int n = 0;
        while (d.next(k)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace

BENCHMARK_MAIN();
