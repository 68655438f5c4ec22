// The inner loop of reading archives, in absolute times: a ZIP and an LZH
// of 5,000 members each, opened by name and read into the catalogue as the
// directory scan reads them. The whole program next to unzip -Z1 and
// lhasa l is timed by bench/whole.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/settings.h"
#include "core/catalog.h"
#include "core/names.h"
#include "library/library.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Must stay at or below 65,535, as the end record of the ZIP holds the member count in 16 bits.
constexpr int MEMBERS = 5000;

// Low byte first; bits above the sixteenth are dropped, so le16(0x12345) gives 45 23.
std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

std::string membername(int i) { return "dir/sub/member" + std::to_string(i) + ".txt"; }

// Stored members of ten bytes each, with their CRCs.
std::string bigzip() {
    const std::string data = "0123456789";
    const uint32_t crc = 0xA684C7C6;   // CRC-32 of "0123456789"
    std::string body, cd;
    for (int i = 0; i < MEMBERS; ++i) {
        std::string name = membername(i);
        // The 24 bytes that the local header and the central directory record have in common, from
        // the flags to the length of the extra field.
        std::string common = le16(0) + le16(0) + le16(0x6000) + le16(0x2A21) + le32(crc) + le32(10) + le32(10) +
                             le16(static_cast<uint32_t>(name.size())) + le16(0);
        // The directory record goes first because body.size() is still the offset of this member's
        // local header: 0 for member 0, then 59 for member 1 (30 of header, 19 of name, 10 of
        // data).
        cd += std::string("PK\1\2", 4) + le16(20) + le16(10) + common + le16(0) + le16(0) + le16(0) + le32(0) +
              le32(static_cast<uint32_t>(body.size())) + name;
        body += std::string("PK\3\4", 4) + le16(10) + common + name + data;
    }
    return body + cd + std::string("PK\5\6", 4) + le16(0) + le16(0) + le16(MEMBERS) + le16(MEMBERS) +
           le32(static_cast<uint32_t>(cd.size())) + le32(static_cast<uint32_t>(body.size())) + le16(0);
}

// Level-0 headers of stored members, names with DOS paths.
std::string biglzh() {
    const std::string data = "0123456789";
    std::string out;
    for (int i = 0; i < MEMBERS; ++i) {
        std::string name = "DIR\\SUB\\MEMBER" + std::to_string(i) + ".TXT";
        // The part of the header that its size byte and checksum cover. With at most 22 characters
        // of name it has 44 bytes, so the size fits one byte.
        std::string h = std::string("-lh0-") + le32(10) + le32(10) + le16(0x6000) + le16(0x2A21) + "\x20" +
                        std::string(1, '\0') + static_cast<char>(name.size()) + name + le16(0x3A1F);
        uint8_t sum = 0;
        for (char c : h) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        out += static_cast<char>(h.size()) + std::string(1, static_cast<char>(sum)) + h + data;
    }
    // A zero where the next header's size would stand ends the archive.
    return out + std::string(1, '\0');
}

struct Files {
    scratch::Dir folder{"dkm-bench-library"};
    fs::path dir = folder.path();
    Files() {
        std::ofstream(dir / "BIG.ZIP", std::ios::binary) << bigzip();
        std::ofstream(dir / "BIG.LZH", std::ios::binary) << biglzh();
        cfg.maxfiles = MEMBERS + 100;
        alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks);
        initroot();
        cat.nv = 1;
    }
};

// Built on the first call, outside the timed loop, and shared by both benchmarks.
Files& files() {
    static Files f;
    return f;
}

// The extension picks the archive reader. Each pass starts again with one blank entry, number 0,
// standing for the archive that owns the members; without that reset a second pass would need
// 10,001 entries where the tables have 5,100.
void catalogue(benchmark::State& state, const char* name) {
    Files& f = files();
    char base[9], ext[4];
    splitname(name, base, ext);
    for (auto _ : state) {
        cat.nf = 1;
        cat.files[0] = filerec{};
        DiskBuilder disk;
        CatalogueMembers members(disk, 0);
        libadd(libfind(ext), (f.dir / name).string(), members);
        // Entry 0 and the 5,000 members make 5,001.
        if (cat.nf != MEMBERS + 1) state.SkipWithError("not every member was catalogued");
        benchmark::DoNotOptimize(cat.files[cat.nf - 1].size);
    }
    state.SetItemsProcessed(state.iterations() * MEMBERS);
}

void BM_zipadd(benchmark::State& state) { catalogue(state, "BIG.ZIP"); }
void BM_lzhadd(benchmark::State& state) { catalogue(state, "BIG.LZH"); }

BENCHMARK(BM_zipadd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzhadd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
