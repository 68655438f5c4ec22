// The file viewer: the text of a file on a directory drive, a FAT image and
// a changer's image, nine lines a page in rows 14 to 22, by its character
// rules; the label check; the path built from the catalogue, which never
// leads off the drive; members, missing files and drives that are not
// ready.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/comments/commentfixture.h"
#include "tests/support/scratch.h"

namespace commenttest {
namespace {

namespace fs = std::filesystem;

const std::string FAT = std::string(DKM_FIXTURES) + "/fat/";
// The prompt tells the pages apart: MORE stands under a full page, where a key other than PF10
// goes on, and END under the last one, where other keys are ignored.
const char* const MORE = "PF10 to return, any other to continue";
const char* const END = "PF10 to return";

class Viewer : public CommentTest {
protected:
    void SetUp() override {
        // Drive A is mapped after the base fixture has set up, so each test finds it on its own
        // empty directory.
        CommentTest::SetUp();
        dir = std::make_unique<scratch::Dir>("dkmview");
        mapdrive('A', dir->path());
    }
    void TearDown() override {
        // The base cleans up first, while the directory behind drive A still exists.
        CommentTest::TearDown();
        dir.reset();
    }
    // A file in the drive's root and its catalogue entry on disk GAMES.
    uint16_t rootfile(const char* name, const char* ext, const std::string& bytes) {
        // The dot is written only with an extension, so README with an empty one gives README and
        // no dot behind it. The catalogue entry gets the number of bytes written as its size.
        dir->put(std::string(name) + (ext[0] ? "." : "") + ext, bytes);
        return sample::file(name, ext, 0, 0, static_cast<uint32_t>(bytes.size()));
    }
    // The nine text rows of the viewer and its prompt row.
    static std::vector<std::string> page() {
        std::vector<std::string> rows;
        for (int r = 14; r <= 23; ++r) rows.push_back(at(r, 0));
        return rows;
    }
    // Fills the text up to nine rows with empty ones and adds the prompt, indented by 20, as the
    // tenth, so the result compares whole with page(). This also checks that the rows below a
    // short text are blank.
    static std::vector<std::string> rows(std::vector<std::string> text, const char* prompt) {
        text.resize(9);
        text.push_back(std::string(20, ' ') + prompt);
        return text;
    }
    std::unique_ptr<scratch::Dir> dir;
};

TEST_F(Viewer, ShowsLinesByTheCharacterRules) {
    // Bit 7 goes before a character is judged: C1h becomes 41h, an A, 80h becomes a NUL and FFh
    // becomes 7Fh, both dots, and A0h becomes a blank. Of two carriage returns before a line feed
    // one is dropped and the other shows as a dot. The literal is split after \x01 because the c
    // behind it would count as a hex digit, and the NUL row gives its length because the string
    // would otherwise end at the NUL.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> shown;
    } cases[] = {
        {"a 100-character line is 79 and 21", std::string(79, 'a') + "b" + std::string(20, 'c') + "\n",
         {std::string(79, 'a'), "b" + std::string(20, 'c')}},
        {"a line of 79 is one line", std::string(79, 'a') + "\nnext\n", {std::string(79, 'a'), "next"}},
        {"one carriage return at the end goes", "dos\r\nline\r\r\n", {"dos", "line."}},
        {"tab is a blank, control characters dots", "a\tb\x01" "c\x1b[2J\x7f\n", {"a b.c.[2J."}},
        {"the top bit is cleared, a NUL is a dot too", "\xC1\xE2\x80\xFF\xA0!\n", {"Ab.. !"}},
        {"a NUL byte", std::string("a\0b\n", 4), {"a.b"}},
        {"a last line without a line end", "first\nlast", {"first", "last"}},
        {"no line end at all", "only", {"only"}},
        {"an empty file", "", {}},
        {"empty lines", "\n\n", {"", ""}},
    };
    for (const Case& c : cases) {
        testcon::start(1);
        uint16_t index = rootfile("TEXT", "TXT", c.bytes);
        // Each of these texts fits on one page, so a single PF10 is enough.
        press({PF(10)});
        viewfile(index);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(page(), rows(c.shown, END)) << c.what;
        if (!c.shown.empty() && !c.shown[0].empty()) EXPECT_EQ(testcon::attr(14, 0), con.highlight) << c.what;
        // Takes the entry back off the end of the catalogue, so each round adds TEXT.TXT at the
        // same index.
        --cat.nf;
    }
}

TEST_F(Viewer, NineLinesAPageAndTheEndWaitsForPF10) {
    std::string nine, twenty;
    for (int i = 1; i <= 20; ++i) (i <= 9 ? nine : twenty) += "line " + std::to_string(i) + "\n";
    twenty = nine + twenty;
    uint16_t exactly = rootfile("NINE", "TXT", nine);
    uint16_t longer = rootfile("TWENTY", "TXT", twenty);

    // Nine lines ask once; the next key shows the end on an empty area,
    // where only PF10 returns.
    press({" "});
    // Three keys that must be ignored at the end. If one of them returned, those behind it would
    // still be pending after the call.
    testcon::keys({KEY_ESC, 'q', KEY_ENTER});
    press({PF(10)});
    std::vector<std::string> lines;
    for (int i = 1; i <= 9; ++i) lines.push_back("line " + std::to_string(i));
    viewfile(exactly);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(page(), rows({}, END));

    testcon::start(1);
    press({PF(10)});
    viewfile(exactly);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(page(), rows(lines, MORE));

    // PF10 at the question returns at once; the page stays.
    testcon::start(1);
    press({" ", PF(10)});
    viewfile(longer);
    EXPECT_EQ(testcon::pending(), 0u);
    std::vector<std::string> second;
    for (int i = 10; i <= 18; ++i) second.push_back("line " + std::to_string(i));
    EXPECT_EQ(page(), rows(second, MORE));
}

TEST_F(Viewer, ALongFileWithoutLineEndsPagesToItsEnd) {
    // 9000 bytes: 113 pieces of 79 and 73 left, 114 lines on 13 pages.
    uint16_t index = rootfile("BIG", "DAT", std::string(9000, 'x'));
    // Twelve full pages take 108 of the 114 lines, with one blank each to go on. Six lines are
    // left for page 13: five of 79 characters and the one of 73.
    for (int i = 0; i < 12; ++i) press({" "});
    press({PF(10)});
    viewfile(index);
    EXPECT_EQ(testcon::pending(), 0u);
    std::vector<std::string> last(5, std::string(79, 'x'));
    last.push_back(std::string(73, 'x'));
    EXPECT_EQ(page(), rows(last, END));
}

TEST_F(Viewer, FatImagesAndTheirLabels) {
    // The disk is the catalogue's name for it and is compared with the label in the image. A
    // difference stops the viewer with a message on the last row, while the image without a label
    // passes as GAMES.
    struct Case {
        const char* what;
        std::string image;
        const char* disk;
        const char* path;
        std::string row14;   // the text, or the message on the last row
    } cases[] = {
        {"a file in the root", FAT + "fat12.img", "FAT12 DISK", "\\HELLO.TXT", "hello, world"},
        {"a file two directories down", FAT + "fat12.img", "FAT12 DISK", "\\GAMES\\CHESS\\BOARD.DAT", "8x8"},
        {"another label", FAT + "fat12.img", "GAMES", "\\HELLO.TXT", "Wrong disk, label is FAT12 DISK  - hit any key"},
        {"an unlabelled disk is any disk", FAT + "unlabelled160.img", "GAMES", "\\ONE.TXT", "one"},
        {"the image a changer holds", FAT + "*.img", "FAT12 DISK", "\\HELLO.TXT", "hello, world"},
        {"a file without an extension", FAT + "fat12.img", "FAT12 DISK", "\\README", "read me"},
    };
    for (const Case& c : cases) {
        fresh();
        mapdrive('A', c.image);
        uint16_t disk = sample::disk(c.disk, 368640, 1024, 1, 1, 0, 'N');
        std::string path = c.path;
        // Splits the path the way the catalogue holds it. \GAMES\CHESS\BOARD.DAT is cut at offset
        // 12 into the directory \GAMES\CHESS and the file BOARD.DAT, and that into BOARD and DAT.
        // A cut at 0 means the root, which is subdirectory 0 and needs no entry.
        size_t cut = path.rfind('\\');
        uint16_t sub = cut == 0 ? 0 : sample::subdir(disk, path.substr(0, cut).c_str());
        std::string file = path.substr(cut + 1);
        size_t dot = file.find('.');
        std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
        uint16_t index = sample::file(file.substr(0, dot).c_str(), ext.c_str(), disk, sub);
        bool message = c.row14.find("hit any key") != std::string::npos;
        press({message ? " " : Keys(PF(10))});
        viewfile(index);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(message ? at(24, 0) : at(14, 0), c.row14) << c.what;
    }
}

TEST_F(Viewer, PathsComeFromTheCatalogueAndStayOnTheDrive) {
    // Something outside the drive's folder that a name could aim at.
    scratch::Dir outer("dkmouter");
    outer.put("SECRET.TXT", "not yours\n");
    // SUB has to exist so that \SUB\..\.. really leads from DRIVE up to SECRET.TXT. Otherwise the
    // file could not be found anyway, and its refusal would prove nothing.
    fs::create_directories(fs::path(outer.path()) / "DRIVE" / "SUB");
    mapdrive('A', outer.path() + "/DRIVE");
    setdrive(0, 'A');
    struct Case {
        const char* what;
        const char* dirpath;   // null: the root
        std::string name, ext;
        const char* path;
        bool allowed;
    } cases[] = {
        {"the root", nullptr, "NAME", "EXT", "A:\\NAME.EXT", true},
        {"no extension", nullptr, "README", "", "A:\\README", true},
        {"a subdirectory", "\\GAMES\\CHESS", "NAME", "EXT", "A:\\GAMES\\CHESS\\NAME.EXT", true},
        {"a directory that climbs", "\\SUB\\..\\..", "SECRET", "TXT", "A:\\SUB\\..\\..\\SECRET.TXT", false},
        {"a name that climbs", "\\SUB", "..", "", "A:\\SUB\\..", false},
        {"a slash in a directory", "\\SUB/../..", "SECRET", "TXT", "A:\\SUB/../..\\SECRET.TXT", false},
        {"a slash in a name", nullptr, "../SECRE", "TXT", "A:\\../SECRE.TXT", false},
        {"a backslash in a name", "\\SUB", "..\\..", "", "A:\\SUB\\..\\..", false},
        {"a backslash in an extension", nullptr, "X", "\\..", "A:\\X.\\..", false},
    };
    for (const Case& c : cases) {
        uint16_t dir = c.dirpath ? sample::subdir(0, c.dirpath) : 0;
        // The entry is made with empty names, and the real ones are copied in as bytes with their
        // closing NUL, so dots and slashes reach viewpath unchanged.
        uint16_t index = sample::file("", "", 0, dir);
        std::memcpy(cat.files[index].name, c.name.c_str(), c.name.size() + 1);
        std::memcpy(cat.files[index].ext, c.ext.c_str(), c.ext.size() + 1);
        std::string path;
        // The path is filled in for a refused name too, because the viewer's message shows it.
        EXPECT_EQ(viewpath(index, path), c.allowed) << c.what;
        EXPECT_EQ(path, c.path) << c.what;
        if (!c.allowed) {
            // Refused as a missing file, whatever lies there.
            testcon::start(1);
            press({" "});
            viewfile(index);
            EXPECT_EQ(testcon::pending(), 0u) << c.what;
            EXPECT_EQ(at(24, 0), std::string("File ") + c.path + " not found - hit any key") << c.what;
            // The message alone would not show that nothing of the file was drawn, so the text
            // area is checked as well.
            EXPECT_EQ(at(14, 0), "") << c.what;
        }
    }
    // A NUL ends a name field: what follows it is not part of the name.
    uint16_t index = sample::file("", "", 0, 0);
    // Eight bytes are the seven characters and the literal's own NUL. The name ends at the first
    // NUL, so the path is allowed in spite of the dots and slashes behind it.
    std::memcpy(cat.files[index].name, "X\0/../.", 8);
    std::string path;
    EXPECT_TRUE(viewpath(index, path));
    EXPECT_EQ(path, "A:\\X");
}

TEST_F(Viewer, FilesOfADirectoryDriveByWhatTheirNamesLeadTo) {
    scratch::Dir outer("dkmouter");
    const std::string secret = outer.put("SHADOW", "not yours\n");
    dir->put("INSIDE.TXT", "inside\n");
    // This link aims at a path outside the drive's folder. The next one is relative and is
    // resolved from the folder the link itself lies in.
    fs::create_symlink(secret, fs::path(dir->path()) / "OUT.TXT");
    fs::create_symlink("INSIDE.TXT", fs::path(dir->path()) / "IN.TXT");
    struct Case {
        const char* what;
        const char* name;
        const char* ext;
        std::string shown;   // row 14, or the message on the last row
        int row;
    } cases[] = {
        {"a file without an extension", "README", "", "no extension", 14},
        {"a link to a file of the drive", "IN", "TXT", "inside", 14},
        {"a link out of the drive", "OUT", "TXT", "File A:\\OUT.TXT not found - hit any key", 24},
    };
    dir->put("README", "no extension\n");
    for (const Case& c : cases) {
        testcon::start(1);
        uint16_t index = sample::file(c.name, c.ext, 0, 0);
        press({c.row == 24 ? " " : Keys(PF(10))});
        viewfile(index);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(at(c.row, 0), c.shown) << c.what;
    }
}

TEST_F(Viewer, WhatCannotBeShown) {
    struct Case {
        const char* what;
        uint16_t index;
        // The word dir stands for the scratch directory, whose path is known only while the test
        // runs. Nothing is put into it, so README.TXT is missing there.
        std::string drive;
        // One key for each question. The drive that is not ready asks, y tries again and fails the
        // same way, and n cancels, so the last answer on the screen is N.
        std::vector<Keys> keys;
        int row;
        std::string shown;
    } cases[] = {
        {"a library member", 3, "dir", {" "}, 24, "Sorry, viewing member of library members not implemented - hit any key"},
        {"a missing file", 1, "dir", {" "}, 24, "File A:\\README.TXT not found - hit any key"},
        {"a drive that is not ready, retried", 1, "/nonexistent/dkm", {"y", "n"}, 20,
         "Hit Y to retry, N to cancel operation: N"},
        {"no such drive", 1, "", {" "}, 14, "Invalid drive mode letter A: - hit any key"},
    };
    for (const Case& c : cases) {
        testcon::start(1);
        mapdrive('A', c.drive == "dir" ? dir->path() : c.drive);
        press(c.keys);
        viewfile(c.index);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(at(c.row, 0), c.shown) << c.what;
    }
}

TEST_F(Viewer, TheFormIsWholeAfterViewing) {
    dir->put("README.TXT", "Games collection\r\n");
    // README.TXT is the second file of the choices.selection.
    press({KEY_ENTER, KEY_ENTER, PF(4), "typed", PF(9)});
    // The x must be ignored at the end of the text. The first PF10 then leaves the viewer and the
    // second the form; were x enough to return, a key would be left over.
    testcon::keys({'x'});
    press({PF(10), PF(10)});
    addcom(choices);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(at(15, 0), "PF 1 - copy comment                     PF 2 - delete comment");
    // The viewer had its text on rows 14 to 22 and its prompt here. What the form shows there has
    // to be drawn again, and what it leaves blank has to be cleared.
    EXPECT_EQ(at(23, 0), "");
    EXPECT_EQ(rtrim(status()), std::string(44, ' ') + " Searching  forward     INSERT OFF");
    EXPECT_EQ(at(11, 13), "typed") << "what was typed stays";
    EXPECT_EQ(at(0, 14), "Add comments menu");
    EXPECT_EQ(at(2, 34), "README.TXT");
    EXPECT_EQ(testcon::attr(15, 0), con.normal);
}

}  // namespace
}  // namespace commenttest
