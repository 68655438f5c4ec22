// What the disk tests share: a catalogue with small tables, drives mapped
// through the environment, host directory trees with chosen time stamps,
// and the in-memory console.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"
#include "host/memory.h"
#include "tests/support/drivemap.h"
#include "tests/support/scratch.h"
#include "tests/support/testconsole.h"

namespace disktest {

namespace fs = std::filesystem;

// DOS packed date and time.
constexpr uint16_t dosdate(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
constexpr uint16_t dostime(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

using testdrives::mapdrive;

// A file with `size` bytes and the local time stamp given (the tests run
// with TZ=UTC).
inline void makefile(const fs::path& path, size_t size, int y, int mo, int d, int h, int mi, int s) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    using namespace std::chrono;
    sys_seconds when = sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
    fs::last_write_time(path, file_clock::from_sys(when));
}

// The fields of one catalogue entry, for comparing tables of them.
struct Entry {
    std::string name, ext;
    uint16_t date, time;
    uint32_t size;
    uint16_t disk, dir;
    bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << '{' << e.name << '.' << e.ext << ' ' << e.date << ' ' << e.time << ' ' << e.size
               << " disk " << e.disk << " dir " << e.dir << '}';
}

inline std::vector<Entry> entries(uint16_t from = 0) {
    std::vector<Entry> out;
    for (uint16_t i = from; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        out.push_back({f.name, f.ext, f.date, f.time, f.size, f.disk, f.dir});
    }
    return out;
}

// Each file of the catalogue that is no archive member, as
// "\DIR NAME.EXT SIZE", in name order: what fatfix::files_of gives of an
// mtools listing.
inline std::vector<std::string> catalogued_files() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (ismember(f) || f.name[0] == '\0') continue;
        std::string dir = f.dir == 0 ? "\\" : cat.dirpath[f.dir];
        std::string n = f.ext[0] ? std::string(f.name) + "." + f.ext : std::string(f.name);
        out.push_back(dir + " " + n + " " + std::to_string(f.size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<std::string> dirpaths() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < cat.ns; ++i) out.emplace_back(cat.dirpath[i]);
    return out;
}

// A fresh catalogue, an empty temporary tree, drive A unmapped and the
// in-memory console in mode 0.
class DiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        folder = std::make_unique<scratch::Dir>("dkmdisks");
        root = folder->path();
        cfg = Settings{};
        tables(3000, 600, 300);
        setdrive(0, 'A');
        setdrive(1, 'A');
        testdrives::unmapall();
        cat.unsaved = false;
        brkflag = 0;
        screenlines = 0;
        testcon::start(0);
    }
    void TearDown() override {
        freetabs();
        host::set_memory_budget(-1);
        testdrives::unmapall();
        folder.reset();
    }
    void tables(uint16_t files, uint16_t subdirs, uint16_t disks) {
        freetabs();
        cfg.maxfiles = files;
        cfg.maxsubdirs = subdirs;
        cfg.maxdisks = disks;
        ASSERT_TRUE(alloctabs(files, subdirs, disks));
        initroot();
    }
    // What the console showed since the last call, as text.
    static std::string output() { return testcon::take_text(); }
    std::unique_ptr<scratch::Dir> folder;
    fs::path root;   // folder's path
};

}  // namespace disktest
