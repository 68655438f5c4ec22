// Choosing files: every selection option with a case that keeps entries and
// one that drops them, the option line's faults, the answers that are asked
// again, ESC, and the reuse of the option list by ^F and Z.
#include <algorithm>

#include "host/memory.h"
#include "tests/reports/reportfixture.h"

namespace reporttest {
namespace {

// Drives selectfiles() through a scripted console and checks which of the 15 catalogued entries it
// leaves selected, what it prints and whether it used up every key typed. Keys are queued before
// the call, because selectfiles() reads them as it asks its questions; afterwards the tests
// compare the selection by entry number and search the printed text. A return of 0 means a
// selection was made, and 1 means that nothing matched or the command ended early. The last test
// checks wildmatch() directly, without the catalogue.
struct Case {
    const char* what;
    std::vector<const char*> typed;   // the option line, then each answer
    std::vector<int> expected;        // the selection; empty: nothing matched
    // Copied into the selection before the call; true leaves the directory markers out, which are
    // entries 0, 4, 8, 9 and 13 here, unless a search string finds them.
    bool nomarkers = false;
};

// Lists 0 to 14 in ascending order without the dropped numbers, so allbut({5}) is 0 to 4 and 6 to
// 14, and allbut({}) is every entry. Ascending order matters, as the result is compared element by
// element with the selection.
std::vector<int> allbut(std::initializer_list<int> dropped) {
    std::vector<int> out;
    // The bound is the number of entries shelf() puts in the catalogue; it has to change along
    // with the shelf, or every expectation built on allbut() fails.
    for (int i = 0; i < 15; ++i)
        if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) out.push_back(i);
    return out;
}

class SelectTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        shelf();
    }
    // Plays one case on a restarted console and returns what selectfiles() returned. The caller
    // still has to check that result, the selection and the printed text.
    int run(const Case& c) {
        testcon::start(0);
        choices.selection.nomarkers = c.nomarkers;
        for (const char* t : c.typed) lines({t});
        if (c.expected.empty()) testcon::keys({' '});   // the wait after "No files match"
        int result = selectfiles(choices.selection, ListChoice::ask);
        // A key left over means that a question the case counts on was not asked, even if the
        // selection happens to be right.
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        return result;
    }
};

// Options combine by elimination: an entry has to pass each one. In the last case, "9 -1,,3", disk
// GAMES leaves 8 to 12, option 9 takes away 12 and rejecting *.EXE takes away 10, so 8, 9 and 11
// remain. Spaces, commas and doubled commas all separate options, and the answers follow in the
// order the options were typed. Filespecs and search strings are lists, hence the extra empty
// answer that ends them.
TEST_F(SelectTest, EveryOptionKeepsWhatItShouldAndDropsTheRest) {
    const Case cases[] = {
        {"RETURN: all, markers too", {""}, allbut({})},
        {"0: all", {"0"}, allbut({})},
        {"0,3 as 3", {"0,3", "WORK"}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"1 README: no extension only", {"1", "README", ""}, {1}},
        {"1 README.*", {"1", "README.*", ""}, {1, 2, 14}},
        {"1 README*: the extension is *", {"1", "readme*", ""}, {1, 2, 14}},
        {"1 two specs", {"1", "*.ZIP", "*.ZOO", ""}, {6, 11}},
        {"1 *.* keeps markers", {"1", "*.*", ""}, allbut({})},
        {"-1 *.BAK", {"-1", "*.BAK", ""}, allbut({5})},
        {"1,-1", {"1,-1", "*.*", "", "*.BAK", ""}, allbut({5})},
        {"2 a member goes with its library file's directory", {"2", "\\DOCS"}, {4, 5, 6, 7}},
        {"2 Root", {"2", "root"}, {0, 1, 2, 3, 8, 13, 14}},
        {"-2", {"-2", "\\GAMES*"}, allbut({9, 10, 11, 12})},
        {"3 exact padded name", {"3", "GAMES"}, {8, 9, 10, 11, 12}},
        {"3 WOR is not WORK", {"3", "WOR"}, {}},
        {"3 WORK*", {"3", "WORK*"}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"3 *ACK anywhere", {"3", "*ACK"}, {13, 14}},
        {"-3", {"-3", "WORK"}, allbut({0, 1, 2, 3, 4, 5, 6, 7})},
        {"4 *: with a comment", {"4", "*"}, {0, 1, 7, 14}},
        {"4 RETURN: without a comment", {"4", ""}, allbut({0, 1, 7, 14})},
        {"4 a word", {"4", "*WORK"}, {0, 14}},
        {"-4 RETURN rejects nothing", {"-4", ""}, allbut({})},
        {"-4 a word", {"-4", "*WORK"}, allbut({0, 14})},
        {"5", {"5", "DOCS"}, {1}},
        {"5 RETURN: without a category", {"5", ""}, allbut({0, 1, 10})},
        {"-5 *", {"-5", "*"}, allbut({0, 1, 10})},
        {"-5 a word", {"-5", "BOARD"}, allbut({10})},
        {"6 a range, both ends in", {"6", "1/1/90", "12/31/91"}, {1, 2, 3, 7, 12, 14}},
        {"6 a year below 80 is in the 2000s", {"6", "1/1/93", "1/1/05"}, {6, 11}},
        {"6 an empty range", {"6", "1/1/90", "12/31/89"}, {}},
        {"7 a range, both ends in", {"7", "1000", "5000"}, {2, 5, 6, 11, 14}},
        {"7 defaults 0 to 1000000", {"7", "", ""}, allbut({10})},
        {"7 sizes are unsigned", {"7", "2147483647", "2147483647"}, {}},
        {"8 the exception list", {"8"}, allbut({3})},
        {"9", {"9"}, allbut({7, 12})},
        {"10 every library file and its members (TOOLS.ZIP too)", {"10"}, {6, 7, 11, 12}},
        {"11 name or comment", {"11", "notes", ""}, {7}},
        {"11 comment or category", {"11", "work", ""}, {0, 14}},
        {"11 ID finds the markers", {"11", "ID", ""}, {0, 4, 8, 9, 13}},
        {"11 other options still apply", {"11,3", "ID", "", "GAMES"}, {8, 9}},
        {"markers left out", {""}, allbut({0, 4, 8, 9, 13}), true},
        {"markers left out but ID finds them", {"11", "ID", ""}, {0, 4, 8, 9, 13}, true},
        {"options in any order", {"9 -1,,3", "*.EXE", "", "GAMES"}, {8, 9, 11}},
    };
    for (const Case& c : cases) {
        int result = run(c);
        // An empty expectation stands for the "No files match" path, which returns 1 and waits for
        // a key, so the selection itself is not compared.
        if (c.expected.empty()) {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_NE(testcon::take_text().find("No files match selection criteria - hit any key"),
                      std::string::npos)
                << c.what;
            continue;
        }
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(selected(), c.expected) << c.what;
        EXPECT_NE(testcon::take_text().find("Selecting...\n" + std::to_string(c.expected.size()) +
                                            " files match selection criteria\n"),
                  std::string::npos)
            << c.what;
    }
}

// Option 8 takes its specs from the configuration at the time of the call. With *.BAK and README.*
// in place of the old list, entries 5 and 1, 2, 14 drop out, while entry 3, which the old list
// excluded, is kept again.
TEST_F(SelectTest, TheExceptionListIsTheConfiguredOne) {
    // The old list is released before its pointer is overwritten, since nothing else here would
    // still lead to it.
    freespecs(&cfg.exceptions);
    cfg.exceptions = newspec("*", "BAK");
    cfg.exceptions->next = newspec("README", "*");
    EXPECT_EQ(run({"8", {"8"}, allbut({1, 2, 5, 14})}), 0);
    EXPECT_EQ(selected(), allbut({1, 2, 5, 14}));
}

TEST_F(SelectTest, EachPromptReadsAsShown) {
    // One line with sixteen options; the answers after it follow the same order. Options 8, 9 and
    // 10 ask nothing, so they have no answer here, while 1, -1 and 11 take a closing empty line
    // and 6 and 7 take two answers each.
    lines({"1,-1,2,-2,3,-3,4,-4,5,-5,6,7,8,9,10,11", "*.*", "", "*.BAK", "", "*", "\\X", "*", "ZZZ", "", "", "", "*",
           "1/1/80", "12/31/99", "", "", "*", ""});
    testcon::keys({' '});   // nothing has "*" in it
    EXPECT_EQ(selectfiles(choices.selection, ListChoice::ask), 1);
    const std::string out = text();
    const char* prompts[] = {
        "Enter file selection specs (one per line):\nFilespec: *.*\nFilespec: \n",
        "Enter file rejection specs (one per line):\nFilespec: *.BAK\nFilespec: \n",
        "Enter subdirectory name (with leading \\): *\n",
        "Enter subdirectory rejection name (with leading \\):\n\\X\n",
        "Enter disk name: *\n",
        "Enter disk rejection name: ZZZ\n",
        "Enter comment (* matches any, return matches none): \n",
        "Enter comment to reject (* matches any, return matches none):\n\n",
        "Enter category (* matches any, return matches none): \n",
        "Enter category to reject (* matches any, return matches none):\n*\n",
        "Enter earliest date (MM/DD/YY): 1/1/80\nEnter latest date (MM/DD/YY): 12/31/99\n",
        "Enter minimum file size: 0",
        "Enter maximum file size: 1000000",
        "Configured exceptions will be excluded\n",
        "Members of library files will be excluded\n",
        "Only library files and members will be included\n",
        "Enter universal search strings (one per line, no * needed): \nSearch string: *\nSearch string: \n",
    };
    // Each search starts where the previous prompt was found, so the prompts have to appear in the
    // order of the array; other text may stand between them.
    size_t at = 0;
    for (const char* p : prompts) {
        size_t found = out.find(p, at);
        ASSERT_NE(found, std::string::npos) << p << "\nin\n" << out;
        at = found;
    }
}

// Shows when each fault is noticed. A bad word such as X2, or too many options, is refused before
// any question is asked. Duplicate and illegal numbers come to light only when their turn comes:
// in "3,-3,3" both disk names are asked for first, as 3 and -3 count as different options. Only 1
// to 5 have a rejecting form, so -6 is illegal.
TEST_F(SelectTest, FaultyOptionLinesAreRefusedAndAskedAgain) {
    struct Fault {
        std::vector<const char*> typed;   // the line and the answers before its fault
        const char* message;
    } faults[] = {
        {{"0,0"}, "Duplicate selection option 0"},
        {{"3,-3,3", "WORK", "GAMES"}, "Duplicate selection option 3"},
        {{"1,12", "*.BAK", ""}, "Illegal selection option 12"},
        {{"-6"}, "Illegal selection option -6"},
        {{"1,x2"}, "Error, bad selection option X2"},
        {{"1 2 3 4 5 6 7 8 9 10 11 -1 -2 -3 -4 -5 0 1 2"}, "Too many selection options"},
    };
    for (const Fault& f : faults) {
        const char* line = f.typed[0];
        testcon::start(0);
        // The answers a faulty list was given before its fault are not used.
        for (const char* t : f.typed) lines({t});
        // The valid line that answers the repeated screen. Had WORK or GAMES from the faulty list
        // survived, the selection would be smaller than everything but 7 and 12.
        lines({"9"});
        int result = selectfiles(choices.selection, ListChoice::ask);
        std::string out = text();
        size_t message = out.find(std::string(f.message) + "\n");
        ASSERT_NE(message, std::string::npos) << line << "\n" << out;
        // The screen is shown again below the message, not cleared.
        EXPECT_NE(out.find("Enter list of desired options", message), std::string::npos) << line;
        EXPECT_EQ(result, 0) << line;
        EXPECT_EQ(selected(), allbut({7, 12})) << line;
        EXPECT_EQ(choices.selection.noptions, 1) << line;
        EXPECT_EQ(choices.selection.options[0], 9) << line;
    }
}

// ESC is tried at the option line, at a first question, in the middle of a list or range, and at a
// later option once an earlier one has its values. Each has to return 1 with the heap as it was.
TEST_F(SelectTest, EscAndSeparatorsEndTheCommand) {
    struct End {
        std::vector<const char*> typed;   // then ESC
        const char* shown;
    } ends[] = {
        {{}, "*** Command aborted ***"},
        {{"1", "*.*"}, "*** Command aborted ***"},
        {{"3"}, "*** Command aborted ***"},
        {{"6", "1/1/90"}, "*** Command aborted ***"},
        {{"7"}, "*** Command aborted ***"},
        {{"11", "word"}, "*** Command aborted ***"},
        // Values already given when a later question is given up.
        {{"1,3", "*.*", ""}, "*** Command aborted ***"},
        {{"11,1", "word", ""}, "*** Command aborted ***"},
    };
    // Nothing is left of the abandoned values: the heap holds what it did.
    host::set_memory_budget(1 << 30);
    for (const End& e : ends) {
        testcon::start(0);
        for (const char* t : e.typed) lines({t});
        testcon::keys({KEY_ESC});
        // Read after the keys are queued, so that only what selectfiles() allocates and frees lies
        // between the two readings.
        const int32_t before = memleft();
        EXPECT_EQ(selectfiles(choices.selection, ListChoice::ask), 1);
        EXPECT_EQ(memleft(), before) << e.typed.size();
        EXPECT_NE(testcon::take_text().find(e.shown), std::string::npos);
        EXPECT_EQ(testcon::pending(), 0u);
    }
    host::set_memory_budget(-1);
    // "What?" first discards what was typed ahead, then waits for a key.
    testcon::start(0);
    // Separators alone are not the same as RETURN, which selects everything. As typed-ahead keys
    // are discarded, no answer to the wait can be queued, and running out of keys is the expected
    // way out.
    lines({" , ,"});
    EXPECT_THROW(selectfiles(choices.selection, ListChoice::ask), testcon::OutOfKeys);
    EXPECT_NE(testcon::take_text().find("What? - hit any key"), std::string::npos);
}

// Seven answers are refused and their question asked again: an empty one each for filespec, disk
// name, earliest date and search string, then 13/45/89, 1/1 and abc. The empty answer after the
// minimum size 10 is valid and takes the default maximum.
TEST_F(SelectTest, EmptyAndMalformedAnswersAreAskedAgain) {
    lines({"1,3,6,7,11", "", "*.TXT", "", "", "BACKUP1", "", "13/45/89", "1/1", "1/1/90", "12/31/91", "abc", "10",
           "", "", "readme", ""});
    ASSERT_EQ(selectfiles(choices.selection, ListChoice::ask), 0);
    EXPECT_EQ(selected(), std::vector<int>{14});
    // Fewer bells than repeated questions: the count matches the three malformed answers, not the
    // four empty ones.
    EXPECT_EQ(testcon::bells(), 3);
    std::string out = text();
    EXPECT_NE(out.find("Enter file selection specs (one per line):\nFilespec: \n"
                       "Enter file selection specs (one per line):\nFilespec: *.TXT\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Enter disk name: \nEnter disk name: BACKUP1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("13/45/89\n\nInvalid date format\nEnter earliest date (MM/DD/YY): 1/1\n\nInvalid date format\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Must enter a number (or just hit return for default)"), std::string::npos) << out;
}

// With ListChoice::reuse the options already in the selection are taken and the option screen is
// skipped, so the queued lines hold answers only.
TEST_F(SelectTest, AReusedListAsksOnlyItsOwnQuestions) {
    choices.selection.options[0] = 1;
    choices.selection.noptions = 1;
    lines({"*.ZOO", ""});
    ASSERT_EQ(selectfiles(choices.selection, ListChoice::reuse), 0);
    EXPECT_EQ(selected(), std::vector<int>{11});
    EXPECT_EQ(testcon::take_text().find("Available selection options"), std::string::npos);

    // The count is still 1 from the first call. CHESS is found although *.ZOO was given before, so
    // the values of an earlier call do not carry over.
    choices.selection.options[0] = 11;
    lines({"chess", ""});
    ASSERT_EQ(selectfiles(choices.selection, ListChoice::reuse), 0);
    EXPECT_EQ(selected(), std::vector<int>{10});

    // A reused list that turns out faulty ends the command.
    choices.selection.options[0] = 0;
    choices.selection.options[1] = 0;
    choices.selection.noptions = 2;
    // The same fault under ListChoice::ask would bring the option screen back; here it returns 1
    // with no keys queued.
    EXPECT_EQ(selectfiles(choices.selection, ListChoice::reuse), 1);
    EXPECT_NE(testcon::take_text().find("Duplicate selection option 0"), std::string::npos);
}

// Pins down rules that differ from usual wildcards. Case is ignored. A star after other characters
// ends the comparison, so A*B matches AXYZ. A leading star looks for the rest anywhere in the
// text, so *GAME matches MYGAMES, and there a question mark is an ordinary character: *G?ME misses
// GAME but finds XG?MEX. Elsewhere a question mark matches one character or the end of the text,
// so READ? matches READ. A null pattern or text gives 0, even against a lone star.
TEST(WildMatch, PatternsAgainstTexts) {
    struct Case {
        const char* pattern;
        const char* text;
        int expected;
    } cases[] = {
        {"README", "README", 1},  {"README", "readme", 1}, {"README", "READMEX", 0}, {"README", "READ", 0},
        {"*", "", 1},             {"*", "ANY", 1},         {"", "", 1},             {"", "X", 0},
        {"R?AD", "READ", 1},      {"READ?", "READ", 1},    {"?", "", 1},            {"R?AD", "RAD", 0},
        {"DATA*", "DATA01", 1},   {"DATA*", "DAT", 0},     {"A*B", "AXYZ", 1},      {"*GAME", "MYGAMES", 1},
        {"*GAME", "GAM", 0},      {"*G?ME", "GAME", 0},    {"*G?ME", "XG?MEX", 1},  {"*WORK", "my work disk", 1},
        {"WORK*", "WORK       ", 1}, {"WORK       ", "WORK       ", 1}, {"WORK       ", "WORKS      ", 0},
        {nullptr, "X", 0},        {"X", nullptr, 0},       {"*", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildmatch(c.pattern, c.text), c.expected)
            << (c.pattern ? c.pattern : "(null)") << " / " << (c.text ? c.text : "(null)");
}

}  // namespace
}  // namespace reporttest
