// Archives on FAT images: with every library type opened, adding the disks
// enters each archive's members right behind it, marked as members and
// pointing back at it; the directory listing opens no archive.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"

namespace {

const std::string samples = std::string(DKM_SOURCE_DIR) + "/samples/";

class Archives : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample disks holding ZIP, ARC, LZH (utils) and ZOO, LBR (games),
        // and the demo's configuration, which opens every library type.
        run_capture("mkdir -p '" + dir.path() + "/imgs' && cp '" + samples + "games.img' '" + samples +
                    "utils.img' '" + dir.path() + "/imgs/' && cp '" + samples + "DISKOMAT.CNF' '" + dir.path() + "/'");
    }
    std::unique_ptr<TmuxSession> start() {
        auto s = std::make_unique<TmuxSession>("DKMDRIVE_A='" + dir.path() + "/imgs/*.img' '" + diskomat_path() + "'",
                                               dir.path());
        to_menu(*s);
        return s;
    }
    TempDir dir;
};

TEST_F(Archives, MembersFollowTheirLibraryFile) {
    auto s = start();
    s->type("A");
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Volume name: GAMES")) << s->screen();
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Volume name: UTILITIES")) << s->screen();
    s->type("q");
    ASSERT_NO_FATAL_FAILURE(save_database(*s));

    bool ok = false;
    Database db = read_database(dir.path() + "/DISKOMAT.DIR", ok);
    ASSERT_TRUE(ok);
    const std::set<std::string> library_types{"ZIP", "ARC", "LZH", "ZOO", "LBR"};
    std::set<std::string> seen;
    for (size_t i = 0; i < db.files.size(); ++i) {
        const FileEntry& f = db.files[i];
        if (f.disk & 0x8000) {
            // A member: right behind its library file or another member of it.
            ASSERT_LT(f.dir, i);
            const FileEntry& library = db.files[f.dir];
            EXPECT_EQ(library.disk, f.disk & 0x7FFF) << f.name;
            EXPECT_TRUE(library_types.count(library.ext)) << f.name << " in " << library.name;
            const FileEntry& before = db.files[i - 1];
            EXPECT_TRUE(i - 1 == f.dir || ((before.disk & 0x8000) && before.dir == f.dir)) << f.name;
            seen.insert(library.ext);
        } else if (library_types.count(f.ext)) {
            // Every library file on the samples has members.
            ASSERT_LT(i + 1, db.files.size()) << f.name;
            EXPECT_TRUE((db.files[i + 1].disk & 0x8000) && db.files[i + 1].dir == i) << f.name << "." << f.ext;
        }
    }
    EXPECT_EQ(seen, library_types);
}

TEST_F(Archives, TheDirectoryListingOpensNoArchive) {
    auto s = start();
    s->send("C-d");
    ASSERT_TRUE(s->wait_for("or enter path and file spec")) << s->screen();
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    std::string screen = s->screen();
    // Each archive is followed by the next directory, or the end: nothing
    // it holds is listed.
    EXPECT_NE(screen.find("  CARDS.ZOO\nA:\\CPM\\*.*\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  CPMUTILS.LBR\nHit any key for main menu..."), std::string::npos) << screen;
}

}  // namespace
