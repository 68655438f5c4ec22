// Finding files in a real terminal, on a catalogue of the three sample disks
// and a directory drive of a few hundred files, made by adding the disks and
// saving; a comment is then put on one entry by writing the database here.
// F with a wildcard list, ^F with a plain name and Z with a word only that
// comment holds list exactly the matching entries, laid out as worked out
// here from the saved file; F of everything is browsed page by page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t WIDTH = 79;          // a screen line
constexpr size_t PAGE_ROWS = 22;      // 24 lines a page, less the two header lines
const char* const ZEBRA = "Zebra crossing plans";

// The rows an entry takes on the screen with the default settings: name,
// size, date, time, disk, directory, library file; a line longer than the
// screen goes on in a second row; the comment after it when it fits, else
// on a row of its own.
std::vector<std::string> entry_rows(const Database& db, size_t i) {
    const FileEntry& f = db.files[i];
    bool member = (f.disk & 0x8000) != 0;
    const FileEntry& lib = member ? db.files[f.dir] : f;
    const std::string& path = db.dirs[lib.dir].second;
    std::string line;
    if (f.name.empty()) {
        line = (f.dir == 0 ? "Volume label" : "Subdirectory") + std::string(28, ' ');
    } else {
        char fields[64];
        std::snprintf(fields, sizeof fields, "%-9s%-3s%8u  %2u/%2u/%2u  %2u:%02u:%02u", f.name.c_str(), f.ext.c_str(),
                      f.size, f.date >> 5 & 15, f.date & 31, ((f.date >> 9) + 80) % 100, f.time >> 11,
                      f.time >> 5 & 63, 2 * (f.time & 31));
        line = fields;
    }
    line += "  " + db.disks[f.disk & 0x7FFF].name + " " + path;
    if (member) line += "[" + lib.name + "." + lib.ext + "]";
    std::vector<std::string> rows{line.substr(0, WIDTH)};
    if (line.size() > WIDTH) rows.push_back(line.substr(WIDTH));
    if (f.hascomment) {
        if (rows.back().size() + 2 + f.comment.size() <= WIDTH) rows.back() += "  " + f.comment;
        else rows.push_back(("     " + f.comment).substr(0, WIDTH));
    }
    return rows;
}

// The listing's pages: entries never split across two.
std::vector<std::vector<std::string>> pages_of(const Database& db, const std::function<bool(const FileEntry&)>& wanted) {
    std::vector<std::vector<std::string>> pages(1);
    for (size_t i = 0; i < db.files.size(); ++i) {
        if (!wanted(db.files[i])) continue;
        std::vector<std::string> rows = entry_rows(db, i);
        if (pages.back().size() + rows.size() > PAGE_ROWS) pages.emplace_back();
        pages.back().insert(pages.back().end(), rows.begin(), rows.end());
    }
    return pages;
}


void rstrip(std::vector<std::string>& rows) {
    for (std::string& r : rows)
        while (!r.empty() && r.back() == ' ') r.pop_back();
}

class FindFiles : public ::testing::Test {
protected:
    void SetUp() override {
        copy_samples(dir.path());
        // The directory drive: 330 files in a few directories.
        fs::path host = fs::path(dir.path()) / "host";
        for (const char* d : {"SRC", "DOCS/OLD"}) fs::create_directories(host / d);
        auto put = [](const fs::path& p, int i) { std::ofstream(p) << std::string(static_cast<size_t>(i % 97), 'x'); };
        put(host / "README.TXT", 12);
        for (int i = 0; i < 150; ++i) put(host / "SRC" / ("PROG" + std::to_string(i) + ".C"), i);
        for (int i = 0; i < 120; ++i) put(host / "DOCS" / ("NOTE" + std::to_string(i) + ".TXT"), i);
        for (int i = 0; i < 59; ++i) put(host / "DOCS/OLD" / ("NOTE" + std::to_string(i) + ".BAK"), i);
        catalogue();
        // The comment only the database gives: on one of the notes.
        bool ok = false;
        db = read_database(dir.path() + "/DISKOMAT.DIR", ok);
        ASSERT_TRUE(ok);
        for (FileEntry& f : db.files)
            if (f.name == "NOTE77" && f.ext == "TXT") {
                f.hascomment = true;
                f.comment = ZEBRA;
            }
        write_database(dir.path() + "/DISKOMAT.DIR", db);
    }

    std::unique_ptr<TmuxSession> start() {
        // Naming the configuration file also shortens the banner's pause.
        auto s = std::make_unique<TmuxSession>("DKMICNF=DISKOMAT.CNF DKMDRIVE_A='" + dir.path() +
                                                   "/imgs/*.img' DKMDRIVE_B='" +
                                                   dir.path() + "/host' '" + diskomat_path() + "'",
                                               dir.path());
        EXPECT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        return s;
    }

    // Adds the three images from drive A and the directory as drive B, and
    // saves.
    void catalogue() {
        auto s = start();
        ASSERT_TRUE(s->wait_for("not found - hit any key")) << s->screen();
        s->send("Enter");
        ASSERT_NO_FATAL_FAILURE(add_sample_disks(*s));
        s->type("I");
        ASSERT_TRUE(s->wait_for("first disk drive to be used")) << s->screen();
        s->type("B");
        ASSERT_TRUE(s->wait_for("second disk drive to be used")) << s->screen();
        s->type("B");
        ASSERT_TRUE(s->wait_for("now B, B")) << s->screen();
        s->type("A");
        s->send("Space");
        ASSERT_TRUE(s->wait_for("Enter option L,E,D,ENTER:")) << s->screen();
        s->type("E");
        ASSERT_TRUE(s->wait_for("Enter name for this disk:")) << s->screen();
        s->type("HOSTDRIVE");
        s->send("Enter");
        ASSERT_TRUE(s->wait_for_count("Hit SPACE bar to read next disk from drive B", 2)) << s->screen();
        s->type("q");
        ASSERT_NO_FATAL_FAILURE(save_database(*s));
        s->send("C-q");
        ASSERT_TRUE(s->wait_exit()) << s->screen();
    }

    // Starts on the saved catalogue and waits for the menu.
    std::unique_ptr<TmuxSession> loaded() {
        auto s = start();
        EXPECT_TRUE(s->wait_for("Enter option")) << s->screen();
        return s;
    }

    // The screen rows between the column header and the row that follows
    // the listing (its prompt).
    static std::vector<std::string> body(const std::string& screen, const std::string& prompt) {
        std::vector<std::string> rows = rows_of(screen);
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& r : rows) {
            if (r == prompt) return out;
            if (in) out.push_back(r);
            if (r == "  File name     Size     Last updated     Disk volume Subdirectory") in = true;
        }
        return {"(no prompt " + prompt + ")"};
    }

    // Waits for page `n` of a listing and its prompt; the rows listed.
    std::vector<std::string> page(TmuxSession& s, int n, const std::string& prompt) {
        EXPECT_TRUE(s.wait_for("page " + std::to_string(n) + "\n")) << s.screen();
        EXPECT_TRUE(s.wait_for(prompt)) << s.screen();
        std::string screen = s.screen();
        EXPECT_EQ(rows_of(screen)[0].rfind(" DISKOMAT.DIR Listing ", 0), 0u) << screen;
        return body(screen, prompt);
    }

    TempDir dir;
    Database db;
};

const char* const TOP = "---Top, PgDn or Q for main menu---";
const char* const MIDDLE = "---PgUp/PgDn or Q for main menu---";
const char* const END = "---End, PgUp or Q for main menu---";
const char* const MENU = "Hit any key for main menu...";

TEST_F(FindFiles, WildcardsPlainNameAndAWordOfAComment) {
    auto s = loaded();
    struct Search {
        std::function<void(TmuxSession&)> ask;
        std::function<bool(const FileEntry&)> wanted;
    } searches[] = {
        {[](TmuxSession& t) {
             t.type("F");
             EXPECT_TRUE(t.wait_for("Enter list of desired options, 0 or RETURN for all files, ESC to abort:"))
                 << t.screen();
             t.type("1");
             t.send("Enter");
             EXPECT_TRUE(t.wait_for("Enter file selection specs (one per line):")) << t.screen();
             for (const char* spec : {"*.zip", "MANUAL.*", "note7?.txt", ""}) {
                 t.type(spec);
                 t.send("Enter");
             }
         },
         [](const FileEntry& f) {
             // "?" also matches nothing at the end of the name.
             return f.ext == "ZIP" || f.name == "MANUAL" ||
                    (f.name.size() <= 6 && f.name.rfind("NOTE7", 0) == 0 && f.ext == "TXT");
         }},
        {[](TmuxSession& t) {
             t.send("C-f");
             EXPECT_TRUE(t.wait_for("Enter file selection specs (one per line):")) << t.screen();
             EXPECT_EQ(t.screen().find("Available selection options"), std::string::npos);
             t.type("readme.txt");
             t.send("Enter");
             t.send("Enter");
         },
         [](const FileEntry& f) { return f.name == "README" && f.ext == "TXT"; }},
        {[](TmuxSession& t) {
             t.type("Z");
             EXPECT_TRUE(t.wait_for("Enter universal search strings (one per line, no * needed):")) << t.screen();
             t.type("zebra");
             t.send("Enter");
             t.send("Enter");
         },
         [](const FileEntry& f) { return f.hascomment && f.comment == ZEBRA; }},
    };
    for (const Search& search : searches) {
        search.ask(*s);
        std::vector<std::vector<std::string>> expected = pages_of(db, search.wanted);
        ASSERT_EQ(expected.size(), 1u);
        ASSERT_FALSE(expected[0].empty());
        rstrip(expected[0]);
        EXPECT_EQ(page(*s, 1, MENU), expected[0]);
        s->send("Space");
        ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();
    }
}

TEST_F(FindFiles, EverythingBrowsedPageByPage) {
    auto s = loaded();
    std::vector<std::vector<std::string>> expected = pages_of(db, [](const FileEntry&) { return true; });
    for (auto& p : expected) rstrip(p);
    const int last = static_cast<int>(expected.size());
    ASSERT_GE(last, 10);
    auto prompt = [last](int n) { return n == 1 ? TOP : n == last ? END : MIDDLE; };

    s->type("F");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->send("Enter");
    EXPECT_EQ(page(*s, 1, TOP), expected[0]);
    // PgUp on the first page is ignored; PgDn to the end, where it is
    // ignored too.
    s->send("PPage");
    for (int n = 2; n <= last; ++n) {
        s->send("NPage");
        EXPECT_EQ(page(*s, n, prompt(n)), expected[static_cast<size_t>(n - 1)]) << n;
    }
    s->send("NPage");
    s->send("PPage");
    EXPECT_EQ(page(*s, last - 1, MIDDLE), expected[static_cast<size_t>(last - 2)]);
    s->send("PPage");
    EXPECT_EQ(page(*s, last - 2, MIDDLE), expected[static_cast<size_t>(last - 3)]);
    s->send("Home");
    EXPECT_EQ(page(*s, 1, TOP), expected[0]);
    s->send("NPage");
    EXPECT_EQ(page(*s, 2, MIDDLE), expected[1]);

    // Ctrl-C below a page asks at once, on the prompt's line; N puts the
    // prompt back under the same page, and the listing goes on from there.
    s->send("C-c");
    ASSERT_TRUE(s->wait_for("Abort printing (Y/N)?")) << s->screen();
    EXPECT_NE(s->screen().find(expected[1].back()), std::string::npos) << s->screen();
    s->type("n");
    EXPECT_EQ(page(*s, 2, MIDDLE), expected[1]);
    s->send("NPage");
    EXPECT_EQ(page(*s, 3, MIDDLE), expected[2]);
    s->send("C-c");
    ASSERT_TRUE(s->wait_for("Abort printing (Y/N)?")) << s->screen();
    s->type("y");
    ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();

    // Q leaves the listing from any page, and the menu comes back whole.
    s->type("F");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->send("Enter");
    page(*s, 1, TOP);
    s->send("NPage");
    page(*s, 2, MIDDLE);
    s->type("q");
    ASSERT_TRUE(s->wait_for("N - reName a disk (^N mixed case)    Z - Zippy text search")) << s->screen();
    EXPECT_NE(s->screen().find("Options: A - Add disks"), std::string::npos) << s->screen();
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

TEST_F(FindFiles, EscAndNothingFoundComeBackToTheMenu) {
    auto s = loaded();
    s->type("F");
    ASSERT_TRUE(s->wait_for("ESC to abort:")) << s->screen();
    s->type("1,6");
    s->send("Enter");
    s->type("*.*");
    s->send("Enter");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Enter earliest date (MM/DD/YY):")) << s->screen();
    s->type("13/45/89");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("Invalid date format")) << s->screen();
    s->send("Escape");
    ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();
    s->send("C-f");
    ASSERT_TRUE(s->wait_for("Filespec:")) << s->screen();
    s->type("NOSUCH.XYZ");
    s->send("Enter");
    s->send("Enter");
    ASSERT_TRUE(s->wait_for("No files match selection criteria - hit any key")) << s->screen();
    s->send("Space");
    ASSERT_TRUE(s->wait_for("Options: A - Add disks")) << s->screen();
    s->send("C-q");
    EXPECT_TRUE(s->wait_exit()) << s->screen();
}

TEST(FindFilesInAnEmptyCatalogue, AreRefused) {
    TempDir dir;
    write_default_config(dir.path());
    TmuxSession s("'" + diskomat_path() + "'", dir.path());
    ASSERT_NO_FATAL_FAILURE(to_menu(s));
    for (const char* key : {"F", "C-f", "Z"}) {
        ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
        s.send(key);
        ASSERT_TRUE(s.wait_for("No files in database")) << key << "\n" << s.screen();
        EXPECT_EQ(s.screen().find("Available selection options"), std::string::npos) << key;
        EXPECT_EQ(s.screen().find("Enter file selection specs"), std::string::npos) << key;
        s.send("D");   // the next key clears the message
        ASSERT_TRUE(s.wait_for("bytes of (contiguous) memory remaining.")) << s.screen();
    }
    s.send("C-q");
    EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
