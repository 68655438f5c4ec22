// Cataloguing three FAT images from an image changer in a real terminal,
// saving, and reading the file back in a fresh run. The saved file is checked
// by a reader of the file layout written here, against what mtools printed
// for the same images (the listings beside the fixtures).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/host/test_fat_support.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"

namespace {

const std::string fatdir = std::string(DKM_FIXTURES) + "/fat/";

// ---- what mtools says ------------------------------------------------------

struct Listed {
    std::string name, ext;
    uint32_t size = 0;
    uint16_t date = 0;
    int hour = 0, minute = 0;   // mdir shows no seconds
};

struct ListedDir {
    std::string path;            // "" for the root, else "\GAMES\CHESS"
    std::vector<Listed> files;
    std::vector<std::string> subdirs;
};

struct ListedDisk {
    std::map<std::string, ListedDir> dirs;
    uint32_t free = 0, total = 0;
    bool boot = false;
};

// Gives the decimal number right after the first place where `key` occurs, so `key` has to run up
// to the figure. A key that does not occur gives 0; one with no number behind it makes std::stoul
// throw.
uint32_t minfo_value(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(at + key.size())));
}

// The listing of one image as the scan must see it: hidden and system
// entries (from the attribute listing) left out, "." and ".." dropped.
ListedDisk read_listing(const std::string& image) {
    fatfix::Listing listing = fatfix::read_mdir(image);
    std::map<std::string, std::string> attributes = fatfix::read_attrib(image);
    ListedDisk disk;
    disk.free = static_cast<uint32_t>(listing.bytes_free);
    for (const std::string& dos : listing.dirs) {
        std::string path = dos == "\\" ? "" : dos;
        ListedDir& listed = disk.dirs[path];
        listed.path = path;
        // The attribute listing is keyed with forward slashes: \GAMES\CHESS becomes
        // ::/GAMES/CHESS/, and the root just ::/.
        std::string mtools_dir = "::" + path + "/";
        for (char& c : mtools_dir)
            if (c == '\\') c = '/';
        for (const fatfix::Row& row : listing.rows[dos]) {
            if (row.name == "." || row.name == "..") continue;
            // Entries with a long name are looked up by it. operator[] gives an empty string for
            // an unknown key, so an entry absent from the attribute listing counts as visible.
            const std::string& flags = attributes[mtools_dir + (row.long_name.empty() ? row.name : row.long_name)];
            // Tested before the directory case, so a hidden directory is not queued as a
            // subdirectory and the walk in the test does not reach what it holds.
            if (flags.find_first_of("HS") != std::string::npos) continue;
            if (row.dir) {
                listed.subdirs.push_back(path + "\\" + row.name);
                continue;
            }
            Listed f;
            size_t dot = row.name.find('.');
            f.name = row.name.substr(0, dot);
            f.ext = dot == std::string::npos ? "" : row.name.substr(dot + 1);
            f.size = row.size;
            // FAT date: years since 1980 from bit 9, month from bit 5, day below. 1 January 1993
            // gives 13 * 512 + 32 + 1 = 6689.
            f.date = static_cast<uint16_t>((row.year - 1980) * 512 + row.month * 32 + row.day);
            f.hour = row.hour;
            f.minute = row.minute;
            if (row.name == "COMMAND.COM") disk.boot = true;
            listed.files.push_back(f);
        }
    }
    // Data clusters * cluster bytes, from the boot sector figures.
    std::string info = slurp(fatdir + image + ".minfo.txt");
    uint32_t sector = minfo_value(info, "sector size: "), cluster = minfo_value(info, "cluster size: ");
    uint32_t sectors = minfo_value(info, "small size: "), reserved = minfo_value(info, "reserved (boot) sectors: ");
    uint32_t fats = minfo_value(info, "fats: "), perfat = minfo_value(info, "sectors per fat: ");
    uint32_t rootslots = minfo_value(info, "max available root directory slots: ");
    uint32_t data = sectors - reserved - fats * perfat - rootslots * 32 / sector;
    // The integer division drops sectors that do not fill a cluster. With 720 sectors of 512
    // bytes, 1 reserved, 2 FATs of 2 sectors and 112 root slots, data is 720 - 1 - 4 - 7 = 708; at
    // 2 sectors a cluster the total is 362496.
    disk.total = data / cluster * cluster * sector;
    return disk;
}

// ---- the run ---------------------------------------------------------------

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        run_capture("mkdir -p '" + dir.path() + "/imgs'");
        const char* images[] = {"fat12", "unlabelled160", "nobpb360"};
        // Renamed a.img, b.img and c.img so that name order is the order of the array; under their
        // own names nobpb360 would sort before unlabelled160.
        for (int i = 0; i < 3; ++i)
            run_capture("cp '" + fatdir + images[i] + ".img' '" + dir.path() + "/imgs/" + char('a' + i) + ".img'");
        write_default_config(dir.path());
    }

    // The quotes keep the shell from expanding the wildcard, so the program gets the pattern
    // itself. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
    // value.
    std::unique_ptr<TmuxSession> start() {
        auto s = std::make_unique<TmuxSession>("DKMDRIVE_A='" + dir.path() + "/imgs/*.img' '" + diskomat_path() + "'",
                                               dir.path());
        EXPECT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        return s;
    }

    static void expect_prompt(TmuxSession& s) {
        ASSERT_TRUE(s.wait_for("Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z:")) << s.screen();
    }

    std::string db() const { return dir.path() + "/DISKOMAT.DIR"; }
    TempDir dir;
};

TEST_F(Catalogue, ThreeImagesFromAChangerAreSavedAsMtoolsSeesThem) {
    auto s = start();
    ASSERT_TRUE(s->wait_for("not found - hit any key")) << s->screen();
    s->send("Enter");
    expect_prompt(*s);
    s->type("A");
    ASSERT_TRUE(s->wait_for("Hit SPACE bar to read next disk from drive A")) << s->screen();
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Volume name: FAT12 DISK")) << s->screen();
    int unlabelled = 0;
    for (const char* name : {"spare", "oldie"}) {
        // Earlier prompts can still be on the screen, where a plain wait would match them at once.
        // Waiting for the first and then the second occurrence keeps keys from being typed too
        // early.
        ++unlabelled;
        s->send("Space");
        ASSERT_TRUE(s->wait_for_count("Enter option L,E,D,ENTER:", unlabelled)) << s->screen();
        s->type("E");
        ASSERT_TRUE(s->wait_for_count("Enter name for this disk:", unlabelled)) << s->screen();
        s->type(name);
        s->send("Enter");
        ASSERT_TRUE(s->wait_for_count("Name used but not written to disk", unlabelled)) << s->screen();
    }
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Error reading drive A:, is disk properly inserted?")) << s->screen();
    s->type("N");
    s->type("D");
    ASSERT_TRUE(s->wait_for("3  disks")) << s->screen();
    ASSERT_NO_FATAL_FAILURE(save_database(*s));
    s->type("Q");
    ASSERT_TRUE(s->wait_for("Return to DOS")) << s->screen();
    s->type("Y");
    ASSERT_TRUE(s->wait_exit()) << s->screen();

    bool ok = false;
    Database saved = read_database(db(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(saved.disks.size(), 3u);
    const char* images[] = {"fat12", "unlabelled160", "nobpb360"};
    // Names are stored padded with spaces to 11 characters, and the ones typed in lower case come
    // back in upper case.
    const char* names[] = {"FAT12 DISK ", "SPARE      ", "OLDIE      "};
    ASSERT_EQ(saved.dirs.at(0), (std::pair<uint16_t, std::string>{0, "Root"}));

    // Both positions run on across the disks and are not reset, which checks the order of the
    // disks too. Entry 0 of the directory table is the one Root that all three disks share, so
    // subdirectories start at 1.
    size_t entry = 0, subdir = 1;
    for (uint16_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(images[d]);
        ListedDisk listed = read_listing(images[d]);
        const DiskEntry& disk = saved.disks[d];
        EXPECT_EQ(disk.name, names[d]);
        EXPECT_EQ(disk.free, listed.free);
        EXPECT_EQ(disk.total, listed.total);
        EXPECT_EQ(disk.boot, listed.boot ? 'Y' : 'N');
        size_t files = 0, dirs = 0;
        // Depth first, each directory's files before its subdirectories.
        std::vector<std::string> pending{""};
        while (!pending.empty()) {
            std::string path = pending.back();
            pending.pop_back();
            const ListedDir& ld = listed.dirs.at(path);
            uint16_t dirindex = 0;
            if (!path.empty()) {
                ASSERT_LT(subdir, saved.dirs.size());
                EXPECT_EQ(saved.dirs[subdir].first, d);
                EXPECT_EQ(saved.dirs[subdir].second, path);
                dirindex = static_cast<uint16_t>(subdir++);
                ++dirs;
            }
            ASSERT_LT(entry, saved.files.size());
            // Each directory walked, even an empty one, opens with a marker entry that has a blank
            // name and the extension ID; it is not counted in `files`.
            const FileEntry& marker = saved.files[entry++];
            EXPECT_EQ(marker.name + "." + marker.ext, ".ID") << path;
            EXPECT_EQ(marker.dir, dirindex);
            EXPECT_EQ(marker.disk, d);
            for (const Listed& f : ld.files) {
                ASSERT_LT(entry, saved.files.size());
                const FileEntry& got = saved.files[entry++];
                EXPECT_EQ(got.name, f.name);
                EXPECT_EQ(got.ext, f.ext);
                EXPECT_EQ(got.size, f.size) << f.name;
                EXPECT_EQ(got.date, f.date) << f.name;
                // Hours are the top 5 bits, minutes the next 6. 14:37 is stored as 29856 plus the
                // seconds part: >> 11 gives 14, and >> 5 gives 933, whose low 6 bits are 37.
                EXPECT_EQ(got.time >> 11, f.hour) << f.name;
                EXPECT_EQ((got.time >> 5) & 63, f.minute) << f.name;
                EXPECT_EQ(got.disk, d);
                EXPECT_EQ(got.dir, dirindex);
                ++files;
            }
            // Pushed last to first because the stack pops from its end: with A and B, A and
            // everything below it is walked before B.
            for (auto it = ld.subdirs.rbegin(); it != ld.subdirs.rend(); ++it) pending.push_back(*it);
        }
        EXPECT_EQ(disk.files, files);
        EXPECT_EQ(disk.subdirs, dirs);
    }
    // Nothing may be left over: extra entries behind the last disk would pass the checks above.
    EXPECT_EQ(entry, saved.files.size());
    EXPECT_EQ(subdir, saved.dirs.size());

    // A fresh run loads the file at start, shows the same counts, and saves
    // the very same bytes again.
    std::string first = slurp(db());
    auto again = start();
    expect_prompt(*again);
    again->type("D");
    ASSERT_TRUE(again->wait_for("bytes of (contiguous) memory remaining.")) << again->screen();
    std::string stats = again->screen();
    // These totals count table entries, so they include the markers and the shared Root, unlike
    // the counts kept for each disk.
    EXPECT_NE(stats.find(std::to_string(saved.files.size()) + "  files"), std::string::npos) << stats;
    EXPECT_NE(stats.find(std::to_string(saved.dirs.size()) + "  subdirectories"), std::string::npos) << stats;
    EXPECT_NE(stats.find("3  disks"), std::string::npos) << stats;
    again->type("W");
    ASSERT_TRUE(again->wait_for("Name of output file")) << again->screen();
    again->send("Enter");
    ASSERT_TRUE(again->wait_for("Ready")) << again->screen();
    // Comparing bytes also catches changes in places the field checks do not look at.
    EXPECT_EQ(slurp(db()), first);
}

}  // namespace
