// The comment form: its screen in every screen mode, the key help in both
// PF key layouts and the macro table, the walk through a sorted selection
// and what happens at its ends, storing and deleting comments and
// categories, texts from a database longer than the form holds, and too
// little memory.
#include <algorithm>
#include <cstring>

#include "tests/comments/commentfixture.h"
#include "tests/support/formrows.h"

namespace commenttest {
namespace {

using formrows::HELP_IBM;
using formrows::place;

const char* const HELP_ALTERNATE[5] = {
    "PF 1 - copy comment                     PF 6 - delete comment",
    "PF 2 - copy category                    PF 7 - delete category",
    "PF 3 - copy both                        PF 8 - change search direction",
    "PF 4 - skip to next                     PF 9 - view file",
    "PF 5 - add comment and advance          PF10 - return to main menu",
};

// The form on the library member NOTES.DOC after "first" and "cat" were
// stored on the disk's root marker.
std::string memberscreen() {
    std::vector<std::string> rows(25);
    rows[0] = place({{14, "Add comments menu"}});
    rows[2] = place({{0, "Disk id:"}, {9, "GAMES"}, {21, "File name:"}, {34, "NOTES.DOC"}, {47, "[PACK.ZIP]"}});
    rows[3] = place({{0, "Subdirectory:"}, {15, "Root"}});
    rows[5] = "Copy buffer: first";
    rows[6] = "             cat";
    rows[8] = "Current file:Program notes";
    rows[11] = "New comment:";
    rows[12] = "   category:";
    for (int i = 0; i < 7; ++i) rows[static_cast<size_t>(15 + i)] = HELP_IBM[i];
    rows[24] = place({{44, " Searching  forward "}, {67, " INSERT OFF"}});
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

class Form : public CommentTest {};

TEST_F(Form, ScreenInEveryModeAndItsAttributes) {
    for (int mode : {0, 1, 2}) {
        testcon::start(mode);
        allfiles();
        press({"first", KEY_ENTER, "cat", PF(5), PF(4), PF(4), PF(10)});
        run();
        EXPECT_EQ(screen(), memberscreen()) << "mode " << mode;
        if (mode == 0) continue;
        EXPECT_EQ(testcon::attr(2, 0), con.normal) << "a label";
        EXPECT_EQ(testcon::attr(2, 9), con.highlight) << "a value";
        EXPECT_EQ(testcon::attr(2, 47), con.highlight) << "the library";
        EXPECT_EQ(testcon::attr(8, 13), con.highlight) << "the file's comment";
        EXPECT_EQ(testcon::attr(15, 0), con.normal) << "the help";
        EXPECT_EQ(testcon::attr(24, 43), con.normal) << "beside the status";
        EXPECT_EQ(testcon::attr(24, 44), con.status) << "the direction";
        EXPECT_EQ(testcon::attr(24, 78), con.status) << "the insert mode";
        EXPECT_EQ(con.attr, con.normal) << "left current at the end";
    }
}

TEST_F(Form, AFileInASubdirectoryShowsItsPath) {
    byspecs({"CHESS.EXE"}, "");
    press({PF(10)});
    run();
    EXPECT_EQ(testcon::row(2), place({{0, "Disk id:"}, {9, "GAMES"}, {21, "File name:"}, {34, "CHESS.EXE"}}) +
                                   std::string(37, ' '));
    EXPECT_EQ(at(3, 0), "Subdirectory:  \\GAMES\\CHESS");
    EXPECT_EQ(at(8, 0), "Current file:Plays well");
    EXPECT_EQ(at(9, 13), "BOARD");
}

TEST_F(Form, KeyHelpInBothLayoutsAndTheMacroTable) {
    for (int ibm : {1, 0}) {
        testcon::start(1);
        con.pfibm = static_cast<uint16_t>(ibm);
        allfiles();
        press({PF(10)});
        run();
        for (int i = 0; i < 7; ++i) {
            const char* expected = ibm || i >= 5 ? HELP_IBM[i] : HELP_ALTERNATE[i];
            EXPECT_EQ(at(15 + i, 0), expected) << (ibm ? "IBM PC layout" : "alternate layout");
        }
        EXPECT_EQ(at(14, 0), "");
        EXPECT_EQ(at(22, 0), "");
        EXPECT_EQ(at(23, 0), "");
    }
    // Alt-PF1 shows the macro table, and the next run of C still shows it;
    // Shift-PF1 brings the help back.
    testcon::start(1);
    allfiles();
    press({KEY_ALT_PF1, PF(10)});
    run();
    EXPECT_EQ(at(14, 0), "A:                        J:                        S:");
    EXPECT_EQ(at(15, 0), "B: Business               K:                        T:");
    EXPECT_EQ(at(22, 0), "I:                        R:");
    EXPECT_EQ(testcon::attr(15, 3), con.highlight);
    EXPECT_EQ(testcon::attr(15, 0), con.normal);
    testcon::start(1);
    allfiles();
    press({KEY_SHIFT_PF1, PF(10)});
    run();
    EXPECT_EQ(at(15, 0), HELP_IBM[0]);
}

// The file names the form showed one after another, from the DOS-calls
// stream: each is written at row 2, column 34.
std::vector<std::string> names_shown(const std::string& stream) {
    const std::string there = "\x1b[3;35H";
    std::vector<std::string> names;
    for (size_t at = stream.find(there); at != std::string::npos; at = stream.find(there, at + 1)) {
        size_t from = at + there.size();
        names.push_back(stream.substr(from, stream.find('\x1b', from) - from));
    }
    return names;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Form, WalksTheSortedSelectionAndAsksForNewSpecsAtItsEnds) {
    testcon::start(0);
    byspecs({"*.TXT", "*.EXE", "*.WKS"}, "1");
    for (int i = 0; i < 4; ++i) press({PF(4)});
    // Past the last one: new specs, sorted by the same key.
    press({"*.ZIP", KEY_ENTER, "*.DOC", KEY_ENTER, KEY_ENTER});
    // Backward from the first: asked again; ESC ends the command.
    press({PF(8), PF(4), KEY_ESC});
    run();
    std::string stream = testcon::take_stream();
    EXPECT_EQ(names_shown(stream),
              (std::vector<std::string>{"BUDGET.WKS", "CHESS.EXE", "LETTER.TXT", "README.TXT", "NOTES.DOC"}));
    std::string text = testcon::plain(stream);
    EXPECT_EQ(count(text, "No more matching files, enter new filespec or ESC to abort\n"), 2u);
    EXPECT_EQ(count(text, "Add comments menu"), 2u) << "the form drawn again for the new specs";
    EXPECT_EQ(count(text, "Available sorting options"), 1u) << "the sort keys are not asked again";
}

TEST_F(Form, OtherSelectionsEndWhenTheyRunOut) {
    struct Case {
        const char* what;
        std::vector<Keys> keys;
    } cases[] = {
        {"all files, backward from the first at once", {KEY_ENTER, KEY_ENTER, PF(8), PF(4)}},
        {"all files, forward past the last",
         {KEY_ENTER, KEY_ENTER, PF(4), PF(4), PF(4), PF(4), PF(4), PF(4), PF(4), PF(4), PF(4)}},
        {"file specs and another option: README.TXT and LETTER.TXT",
         {"1,9", KEY_ENTER, "*.TXT", KEY_ENTER, KEY_ENTER, KEY_ENTER, PF(4), PF(4)}},
    };
    for (const Case& c : cases) {
        testcon::start(1);
        press(c.keys);
        press({" "});   // the wait of the message
        run();
        EXPECT_EQ(at(24, 0), "No more files match specification - hit any key") << c.what;
        EXPECT_EQ(testcon::bells(), 0) << c.what;
    }
}

TEST_F(Form, StoringTrimsBlanksFillsTheCopyBufferAndKeepsWhatIsNotTyped) {
    allfiles();
    // Root marker: both texts; README: nothing typed; PACK.ZIP: only a
    // comment, so its category stays.
    press({"Games disk   ", KEY_ENTER, " Mine  ", PF(5), PF(5), "zipped", PF(5), PF(10)});
    run();
    const filerec* f = cat.files;
    EXPECT_STREQ(f[0].comment, "Games disk");
    EXPECT_STREQ(f[0].category, " Mine");
    EXPECT_EQ(f[1].comment, nullptr);
    EXPECT_EQ(f[1].category, nullptr);
    EXPECT_STREQ(f[2].comment, "zipped");
    EXPECT_STREQ(f[2].category, "ARCHIVE");
    EXPECT_TRUE(cat.unsaved);
    // The copy buffer shows what was stored last, on the file after it.
    EXPECT_EQ(at(2, 34), "NOTES.DOC    [PACK.ZIP]");
    EXPECT_EQ(at(5, 0), "Copy buffer: zipped");
    EXPECT_EQ(at(6, 13), " Mine");
}

TEST_F(Form, NothingTypedChangesNothing) {
    allfiles();
    press({PF(5), PF(4), PF(5), PF(10)});
    run();
    EXPECT_STREQ(cat.files[0].comment, "My games");
    EXPECT_STREQ(cat.files[0].category, "FUN");
    EXPECT_FALSE(cat.unsaved);
    EXPECT_EQ(at(5, 0), "Copy buffer:");
}

TEST_F(Form, DeletingACommentOrACategory) {
    struct Case {
        const char* what;
        std::vector<Keys> keys;
        int file;
        bool comment, category, unsaved;
        std::string row8, row9;
    } cases[] = {
        {"PF6 deletes the comment", {PF(6)}, 0, false, true, true, "(deleted)", "FUN"},
        {"PF7 deletes the category", {PF(7)}, 0, true, false, true, "My games", "(deleted)"},
        {"both", {PF(7), PF(6)}, 0, false, false, true, "(deleted)", "(deleted)"},
        {"a file without them is left alone", {PF(4), PF(6), PF(7)}, 1, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        fresh();
        allfiles();
        press(c.keys);
        press({PF(10)});
        run();
        SCOPED_TRACE(c.what);
        const filerec& f = cat.files[c.file];
        EXPECT_EQ(f.comment != nullptr, c.comment);
        EXPECT_EQ(f.category != nullptr, c.category);
        EXPECT_EQ(cat.unsaved, c.unsaved);
        EXPECT_EQ(at(8, 13), c.row8);
        EXPECT_EQ(at(9, 13), c.row9);
        if (c.row8 == "(deleted)") EXPECT_EQ(testcon::attr(8, 13), con.highlight);
    }
}

TEST_F(Form, DirectionShowsOnTheStatusLineAndStepsBack) {
    allfiles();
    press({PF(4), PF(4), PF(8)});
    // The status line as it stands before the step back.
    press({PF(4), PF(10)});
    run();
    EXPECT_EQ(status().substr(44, 20), " Searching backward ");
    EXPECT_EQ(at(2, 34), "README.TXT");
}

TEST_F(Form, TextsFromADatabaseLongerThanTheFormAreCutTo64) {
    std::string comment(254, 'c'), category = std::string(70, 'k') + "END";
    freestr(&cat.files[0].comment);
    freestr(&cat.files[0].category);
    cat.files[0].comment = strsave(comment.c_str());
    cat.files[0].category = strsave(category.c_str());
    allfiles();
    press({PF(3), PF(10)});
    run();
    EXPECT_EQ(at(8, 13), comment.substr(0, 64));
    EXPECT_EQ(at(9, 13), category.substr(0, 64));
    EXPECT_EQ(at(10, 0), "");
    EXPECT_EQ(newcomment(), comment.substr(0, 64));
    EXPECT_EQ(newcategory(), category.substr(0, 64));
    EXPECT_EQ(cursor(), std::make_pair(77, 11));
    // Unless stored, the file keeps its whole texts.
    EXPECT_EQ(cat.files[0].comment, comment);
}

TEST_F(Form, TooLittleMemory) {
    // The four texts of the form do not fit: nothing is shown.
    budget(4 * 65 - 1);
    allfiles();
    press({" "});
    run();
    EXPECT_EQ(at(24, 0), "Out of memory in addcom - hit any key");
    EXPECT_EQ(testcon::bells(), 1);

    // Room for the texts and for one short comment: it is stored, the next
    // is not, and the file it was for keeps its own.
    fresh();
    budget(4 * 65 + 6);
    allfiles();
    press({PF(4), "first", PF(5), "second", PF(5), " "});
    run();
    EXPECT_STREQ(cat.files[1].comment, "first");
    EXPECT_STREQ(cat.files[2].comment, nullptr);
    EXPECT_STREQ(cat.files[2].category, "ARCHIVE");
    EXPECT_EQ(at(24, 0), "Out of memory in addcom - hit any key");
    // The form said how little was left.
    EXPECT_EQ(at(0, 34).rfind("Warning, only ", 0), 0u);
    EXPECT_NE(at(0, 34).find(" bytes of core left"), std::string::npos);

    fresh();
    budget(4 * 65 + 3);
    allfiles();
    press({"new", PF(5), " "});
    run();
    EXPECT_STREQ(cat.files[0].comment, "My games") << "the comment already stored stays";
}

}  // namespace
}  // namespace commenttest
