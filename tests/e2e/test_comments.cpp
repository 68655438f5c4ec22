// The comment form in a real terminal: its rows and columns in the
// DOS-calls and colour modes, checked against the captured pane; the viewer
// on a FAT image; and the walk a user makes on the sample disks: C by a
// wildcard sorted by name, a comment and a category stored, the catalogue
// written and read back, Z finding the comment's word, and the comment
// still there after the disk is added again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"
#include "tests/support/formrows.h"

namespace {

const std::string samples = std::string(DKM_SOURCE_DIR) + "/samples/";

// The 25 rows of the screen, as a form is written down below.
std::vector<std::string> rows25(const std::string& screen) {
    std::vector<std::string> rows = rows_of(screen);
    rows.resize(25);
    return rows;
}

using formrows::place;

std::vector<std::string> form(const std::string& disk, const std::string& name, const std::string& library,
                              const std::string& subdir, const std::string& comment, const std::string& category) {
    std::vector<std::string> rows(25);
    rows[0] = place({{14, "Add comments menu"}});
    rows[2] = place({{0, "Disk id:"}, {9, disk}, {21, "File name:"}, {34, name}});
    if (!library.empty()) rows[2] = place({{0, rows[2]}, {47, library}});
    rows[3] = place({{0, "Subdirectory:"}, {15, subdir}});
    rows[5] = "Copy buffer:";
    rows[8] = "Current file:" + comment;
    rows[9] = category.empty() ? "" : "             " + category;
    rows[11] = "New comment:";
    rows[12] = "   category:";
    for (int i = 0; i < 7; ++i) rows[static_cast<size_t>(15 + i)] = formrows::HELP_IBM[i];
    rows[24] = place({{44, " Searching  forward "}, {67, " INSERT OFF"}});
    return rows;
}

// One disk, UTILITIES, as the sample image holds it in part: its root
// marker with a comment, \DOCS\MANUAL.TXT, and a ZIP with a member.
Database utilities() {
    Database db;
    db.disks.push_back({"UTILITIES  ", 368640, 100000, 3, 1, 0x1A21, 'N'});
    db.dirs = {{0, "Root"}, {0, "\\DOCS"}};
    auto file = [&db](const char* name, const char* ext, uint16_t disk, uint16_t dir, const char* comment,
                      const char* category) {
        FileEntry f;
        f.name = name;
        f.ext = ext;
        f.date = 0x1A21;
        f.time = 0;
        f.disk = disk;
        f.dir = dir;
        f.size = 100;
        if (comment) f.hascomment = true, f.comment = comment;
        if (category) f.hascategory = true, f.category = category;
        db.files.push_back(f);
    };
    file("", "ID", 0, 0, "Sample utilities", "DISKS");
    file("MANUAL", "TXT", 0, 1, nullptr, nullptr);
    file("TOOLS", "ZIP", 0, 1, nullptr, "ARCHIVE");
    file("README", "TXT", 0x8000, 2, "Read me first.", nullptr);
    return db;
}

class CommentsInATerminal : public ::testing::Test {
protected:
    std::unique_ptr<TmuxSession> start(const std::string& drive_a) {
        auto s = std::make_unique<TmuxSession>("DKMICNF=DISKOMAT.CNF DKMDRIVE_A='" + drive_a + "' '" +
                                                   diskomat_path() + "'",
                                               dir.path());
        EXPECT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        return s;
    }
    TempDir dir;
};

TEST_F(CommentsInATerminal, TheFormsRowsAndColumnsAndTheViewerInModesDAndC) {
    run_capture("cp '" + samples + "utils.img' '" + dir.path() + "/'");
    write_database(dir.path() + "/DISKOMAT.DIR", utilities());
    for (unsigned mode : {0u, 2u}) {
        SCOPED_TRACE(mode == 0 ? "mode D" : "mode C");
        write_default_config(dir.path(), mode);
        auto s = start(dir.path() + "/utils.img");
        ASSERT_TRUE(s->wait_for("Enter option")) << s->screen();
        select_and_sort(*s, "C");
        ASSERT_TRUE(s->wait_for("Add comments menu")) << s->screen();
        ASSERT_TRUE(s->wait_for("INSERT OFF")) << s->screen();
        EXPECT_EQ(rows25(s->screen()), form("UTILITIES", ".ID", "", "Root", "Sample utilities", "DISKS"));
        EXPECT_TRUE(s->wait_cursor(13, 11)) << "the cursor in the new comment";

        // The member shows its library file and that file's directory.
        s->send("F7");
        ASSERT_TRUE(s->wait_for("MANUAL.TXT")) << s->screen();
        s->send("F7");
        ASSERT_TRUE(s->wait_for("TOOLS.ZIP")) << s->screen();
        s->send("F7");
        ASSERT_TRUE(s->wait_for("[TOOLS.ZIP]")) << s->screen();
        EXPECT_EQ(rows25(s->screen()), form("UTILITIES", "README.TXT", "[TOOLS.ZIP]", "\\DOCS", "Read me first.", ""));

        // Typing, the insert mode, the other field and the direction.
        s->type("Helo");
        s->send("Left");
        s->send("Insert");
        s->type("l");
        s->send("Enter");
        s->send("M-u");
        s->send("F6");
        ASSERT_TRUE(s->wait_for(" Searching backward ")) << s->screen();
        std::vector<std::string> rows = rows25(s->screen());
        EXPECT_EQ(rows[11], "New comment: Hello");
        EXPECT_EQ(rows[12], "   category: Utilities");
        EXPECT_EQ(rows[24], place({{44, " Searching backward "}, {67, " INSERT  ON"}}));
        EXPECT_TRUE(s->wait_cursor(22, 12));

        // Back to MANUAL.TXT, and its text from the image: nine lines, the
        // question, then the form whole again.
        s->send("F7");
        s->send("F7");
        ASSERT_TRUE(s->wait_for("MANUAL.TXT")) << s->screen();
        s->send("F8");
        ASSERT_TRUE(s->wait_for("PF10 to return, any other to continue")) << s->screen();
        rows = rows25(s->screen());
        for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[static_cast<size_t>(14 + i)], "line " + std::to_string(i) + " of the manual");
        EXPECT_EQ(rows[23], place({{20, "PF10 to return, any other to continue"}}));
        s->send("Space");
        ASSERT_TRUE(s->wait_for("line 9 of the manual")) << s->screen();
        s->send("F10");
        ASSERT_TRUE(s->wait_for("PF 1 - copy comment")) << s->screen();
        rows = rows25(s->screen());
        std::vector<std::string> expected = form("UTILITIES", "MANUAL.TXT", "", "\\DOCS", "", "");
        expected[24] = place({{44, " Searching backward "}, {67, " INSERT  ON"}});
        EXPECT_EQ(rows, expected);

        // PF10 leaves; the menu comes back whole.
        s->send("F10");
        ASSERT_TRUE(s->wait_for("N - reName a disk (^N mixed case)    Z - Zippy text search")) << s->screen();
        EXPECT_EQ(s->screen().find("Add comments menu"), std::string::npos) << s->screen();
        s->send("C-q");
        ASSERT_TRUE(s->wait_exit()) << s->screen();
    }
}

// The order a sort by name gives: names compared byte by byte.
std::vector<std::string> txt_by_name(const Database& db) {
    std::vector<std::string> names;
    for (const FileEntry& f : db.files)
        if (f.ext == "TXT") names.push_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CommentsOnAnEmptyCatalogue, AreRefused) {
    TempDir dir;
    write_default_config(dir.path());
    // The name question, the "not found" wait, then C; the input then ends.
    std::string out = run_capture("cd '" + dir.path() + "' && printf '\\r\\rC' | DKMICNF=DISKOMAT.CNF '" +
                                  diskomat_path() + "' 2>/dev/null");
    EXPECT_NE(out.find("No files in database"), std::string::npos) << out;
    EXPECT_EQ(out.find("Available selection options"), std::string::npos) << out;
}

const char* const COMMENT = "Quokka sighting log";

// The entry that got the comment, or null.
const FileEntry* commented(const Database& db) {
    for (const FileEntry& f : db.files)
        if (f.comment == COMMENT) return &f;
    return nullptr;
}

TEST_F(CommentsInATerminal, CommentsAreStoredSavedFoundAndSurviveAddingTheDiskAgain) {
    copy_samples(dir.path());
    auto s = start(dir.path() + "/imgs/*.img");
    ASSERT_TRUE(s->wait_for("not found - hit any key")) << s->screen();
    s->send("Enter");
    ASSERT_NO_FATAL_FAILURE(add_sample_disks(*s));
    ASSERT_NO_FATAL_FAILURE(save_database(*s));
    bool ok = false;
    Database before = read_database(dir.path() + "/DISKOMAT.DIR", ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> order = txt_by_name(before);
    ASSERT_GE(order.size(), 4u);

    // C with a wildcard, sorted by name: the files come in that order.
    s->type("C");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->type("1");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Enter file selection specs (one per line):")) << s->screen();
    s->type("*.txt");
    s->send("Enter");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("RETURN for unsorted, ESC to abort:")) << s->screen();
    s->type("1");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Add comments menu")) << s->screen();
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(s->wait_for("File name:   " + order[i] + ".TXT")) << i << "\n" << s->screen();
        if (i == 0) {
            // The first one gets a comment and a category, stored with PF5.
            s->type(COMMENT);
            s->send("Enter");
            s->type("Wildlife");
            s->send("F9");
            continue;
        }
        s->send("F7");
    }
    ASSERT_TRUE(s->wait_for("No more matching files, enter new filespec or ESC to abort")) << s->screen();
    s->send("Escape");
    ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();

    // Written, read back, and found by a word of the comment.
    ASSERT_NO_FATAL_FAILURE(save_database(*s));
    s->type("G");
    ASSERT_TRUE(s->wait_for("Name of input file")) << s->screen();
    s->send("Enter");
    s->type("Z");
    ASSERT_TRUE(s->wait_for("Enter universal search strings (one per line, no * needed):")) << s->screen();
    s->type("quokka");
    s->send("Enter");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Hit any key for main menu...")) << s->screen();
    EXPECT_NE(s->screen().find(order[0]), std::string::npos) << s->screen();
    EXPECT_NE(s->screen().find(COMMENT), std::string::npos) << s->screen();
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();
    s->send("C-q");
    ASSERT_TRUE(s->wait_exit()) << s->screen();

    Database saved = read_database(dir.path() + "/DISKOMAT.DIR", ok);
    ASSERT_TRUE(ok);
    const FileEntry* entry = commented(saved);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->category, "Wildlife");
    EXPECT_EQ(entry->name, order[0]);
    // Nothing else changed.
    ASSERT_EQ(saved.files.size(), before.files.size());
    for (size_t i = 0; i < saved.files.size(); ++i) {
        if (&saved.files[i] == entry) continue;
        EXPECT_EQ(saved.files[i].comment, before.files[i].comment) << i;
        EXPECT_EQ(saved.files[i].category, before.files[i].category) << i;
    }

    // The disk of that file (the unlabelled one) added again, and Y to
    // replace it: the comment and the category stay with the file.
    ASSERT_EQ(saved.disks[entry->disk & 0x7FFF].name, "BLANK      ");
    s = start(dir.path() + "/imgs/blank.img");
    ASSERT_TRUE(s->wait_for("Enter option")) << s->screen();
    ASSERT_NO_FATAL_FAILURE(add_blank(*s));
    ASSERT_TRUE(s->wait_for("This volume is already in the database, replace it (Y/N)?")) << s->screen();
    s->type("Y");
    ASSERT_TRUE(s->wait_for("Hit SPACE bar to read next disk")) << s->screen();
    s->type("q");
    ASSERT_NO_FATAL_FAILURE(save_database(*s));
    s->send("C-q");
    ASSERT_TRUE(s->wait_exit()) << s->screen();
    Database again = read_database(dir.path() + "/DISKOMAT.DIR", ok);
    ASSERT_TRUE(ok);
    entry = commented(again);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->category, "Wildlife");
    EXPECT_EQ(entry->name, order[0]);
    EXPECT_EQ(again.disks[entry->disk & 0x7FFF].name, "BLANK      ");
}

}  // namespace
