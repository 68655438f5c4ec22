// Cataloguing the CD-ROM fixture in a real terminal, as an ISO image and as
// its raw 2352-byte-sector copy: the saved database holds, entry for entry,
// what isoinfo listed (hidden entries left out, as the scan leaves them
// out), with the archives' members right behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"
#include "tests/host/test_iso_support.h"

namespace {

class CdRomDisc : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The archive members checked below need the sample configuration, which has library files
        // opened.
        run_capture("cp '" + std::string(DKM_SOURCE_DIR) + "/samples/DISKOMAT.CNF' '" + dir.path() + "/'");
    }
    TempDir dir;
};

TEST_P(CdRomDisc, SavedAsIsoinfoListsIt) {
    const std::string image = isofix::cdrom(GetParam());
    // TZ is fixed so that the times compared below do not depend on the machine's time zone.
    TmuxSession s("TZ=UTC DKMDRIVE_A='" + image + "' '" + diskomat_path() + "'", dir.path());
    ASSERT_NO_FATAL_FAILURE(to_menu(s));
    s.type("A");
    ASSERT_TRUE(s.wait_for("Hit SPACE bar to read next disk from drive A")) << s.screen();
    s.send("Space");
    ASSERT_TRUE(s.wait_for("Volume name: DISKOMAT CD")) << s.screen();
    // The first such prompt may still be on the screen, so only a second one shows that the disc
    // has been read and q is expected.
    ASSERT_TRUE(s.wait_for_count("Hit SPACE bar to read next disk from drive A", 2)) << s.screen();
    s.type("q");
    s.type("W");
    ASSERT_TRUE(s.wait_for("Name of output file")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Ready")) << s.screen();
    s.type("Q");
    ASSERT_TRUE(s.wait_for("Return to DOS")) << s.screen();
    s.type("Y");
    ASSERT_TRUE(s.wait_exit()) << s.screen();

    bool ok = false;
    Database db = read_database(dir.path() + "/DISKOMAT.DIR", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(db.disks.size(), 1u);
    EXPECT_EQ(db.disks[0].name, "DISKOMAT CD");
    EXPECT_EQ(db.disks[0].free, 0u);
    // The size of cd.iso is right for both images: a raw 2352-byte sector carries 2048 bytes of
    // data, so the raw file's own size would be too large.
    EXPECT_EQ(db.disks[0].total, isofix::read_text(isofix::cdrom("cd.iso")).size());

    isofix::IsoListing listing = isofix::read_isoinfo("cd");
    std::map<std::string, isofix::Clock> times = isofix::read_times("cd");
    size_t entry = 0, subdir = 1, members = 0;
    // Depth first, each directory's files before its subdirectories, both
    // in record order.
    std::vector<std::string> pending{"\\"};
    while (!pending.empty()) {
        std::string path = pending.back();
        pending.pop_back();
        SCOPED_TRACE(path);
        uint16_t dirindex = 0;
        if (path != "\\") {
            ASSERT_LT(subdir, db.dirs.size());
            EXPECT_EQ(db.dirs[subdir].second, path);
            dirindex = static_cast<uint16_t>(subdir++);
        }
        ASSERT_LT(entry, db.files.size());
        EXPECT_EQ(db.files[entry].name + "." + db.files[entry].ext, ".ID");
        EXPECT_EQ(db.files[entry++].dir, dirindex);
        std::vector<std::string> subdirs;
        for (const isofix::IsoRow& r : listing.rows[path]) {
            // The root already ends in a backslash: \NAME there, \DIR\NAME below it.
            std::string full = (path == "\\" ? "\\" : path + "\\") + r.name;
            // Comes before the directory test, so a hidden directory would not be walked either.
            if (r.hidden) continue;
            if (r.dir) {
                subdirs.push_back(full);
                continue;
            }
            ASSERT_LT(entry, db.files.size());
            const FileEntry& f = db.files[entry++];
            size_t dot = r.name.find('.');
            EXPECT_EQ(f.name, r.name.substr(0, dot));
            EXPECT_EQ(f.ext, dot == std::string::npos ? "" : r.name.substr(dot + 1));
            EXPECT_EQ(f.size, r.size) << full;
            EXPECT_EQ(f.date, (r.year - 1980) << 9 | r.month << 5 | r.day) << full;
            const isofix::Clock& c = times.at(full);
            // FAT time keeps seconds in steps of two: 10:20:31 gives 20480 + 640 + 15 = 21135, and
            // 10:20:30 gives the same.
            EXPECT_EQ(f.time, c.hour << 11 | c.minute << 5 | c.second / 2) << full;
            EXPECT_EQ(f.dir, dirindex);
            if (f.ext == "ZIP" || f.ext == "LZH") {
                // `entry` has already moved past the archive, so its index is one less. A member's
                // dir holds that index instead of a directory's. The members have to be consumed
                // here, or the next record would be compared with one.
                size_t library = entry - 1;
                std::vector<std::string> names;
                while (entry < db.files.size() && (db.files[entry].disk & 0x8000) && db.files[entry].dir == library)
                    names.push_back(db.files[entry++].name);
                EXPECT_EQ(names, (std::vector<std::string>{"ONE", "TWO"})) << full;
                members += names.size();
            }
        }
        // Reversed so that the first subdirectory is on top of the stack and is walked first.
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it) pending.push_back(*it);
    }
    EXPECT_EQ(entry, db.files.size());
    EXPECT_EQ(subdir, db.dirs.size());
    EXPECT_EQ(members, 4u);
    EXPECT_EQ(db.disks[0].files, times.size() - 1 + members);  // all but the hidden one
    // The listing counts the root as a directory, the disk entry does not.
    EXPECT_EQ(db.disks[0].subdirs, listing.dirs.size() - 1);
}

// substr(3) drops "cd." and leaves iso and bin; gtest takes only letters, digits and underscores
// in these names, so the dot has to go.
INSTANTIATE_TEST_SUITE_P(Images, CdRomDisc, ::testing::Values("cd.iso", "cd.bin"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

}  // namespace
