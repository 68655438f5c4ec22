// B, U and ^U on a catalogue made for their analyses: which files of the
// checked disk have no current backup, which files are duplicates with and
// without matching dates and times, which are unique; a selection of one
// file; the count line, the titles, and the ways the commands end early.
#include <algorithm>

#include "tests/reports/reportfixture.h"

namespace reporttest {
namespace {

class AnalysisTest : public ReportTest {
protected:
    // File-table index in front:
    //  WORK    0 root marker  1 A.TXT  2 B.TXT  3 C.TXT  4 D.TXT  5 E.TXT
    //          6 \SUB marker  7 E.TXT (\SUB, newer)  8 F.TXT  9 G.ZIP
    //          10 H.DOC in G.ZIP
    //  BACKUP  11 root marker  12 A.TXT same date and time  13 B.TXT earlier
    //          time  14 C.TXT later time  15 D.TXT older  16 E.TXT older
    //          17 F.DOC  18 \ELSE marker  19 H.DOC (\ELSE) same date and time
    //  OLD     20 root marker  21 D.TXT newer
    void SetUp() override {
        ReportTest::SetUp();
        const uint16_t day = dosdate(1990, 1, 1), ten = dostime(10, 0, 0);
        uint16_t work = sample::disk("WORK", 1474560, 1000, 10, 1, day, 'N');
        uint16_t sub = sample::subdir(work, "\\SUB");
        sample::file("", "ID", work, 0);
        sample::file("A", "TXT", work, 0, 10, day, ten);
        sample::file("B", "TXT", work, 0, 10, day, ten);
        sample::file("C", "TXT", work, 0, 10, day, ten);
        sample::file("D", "TXT", work, 0, 10, dosdate(1991, 1, 1), ten);
        sample::file("E", "TXT", work, 0, 10, day, ten);
        sample::file("", "ID", work, sub);
        sample::file("E", "TXT", work, sub, 10, dosdate(1992, 1, 1), ten);
        sample::file("F", "TXT", work, 0, 10, day, ten);
        uint16_t zip = sample::file("G", "ZIP", work, 0, 100, day, ten);
        sample::file("H", "DOC", work | MEMBER_BIT, zip, 10, day, ten);
        uint16_t backup = sample::disk("BACKUP", 1474560, 5000, 7, 1, day, 'N');
        uint16_t other = sample::subdir(backup, "\\ELSE");
        sample::file("", "ID", backup, 0);
        sample::file("A", "TXT", backup, 0, 10, day, ten);
        sample::file("B", "TXT", backup, 0, 10, day, dostime(9, 0, 0));
        sample::file("C", "TXT", backup, 0, 10, day, dostime(11, 0, 0));
        sample::file("D", "TXT", backup, 0, 10, day, ten);
        sample::file("E", "TXT", backup, 0, 10, dosdate(1989, 1, 1), ten);
        sample::file("F", "DOC", backup, 0, 10, day, ten);
        sample::file("", "ID", backup, other);
        sample::file("H", "DOC", backup, other, 10, day, ten);
        uint16_t old = sample::disk("OLD", 362496, 0, 1, 0, day, 'N');
        sample::file("", "ID", old, 0);
        sample::file("D", "TXT", old, 0, 10, dosdate(1992, 1, 1), ten);
        // As the main menu sets it for these three.
        choices.selection.nomarkers = true;
    }

    // Runs the report with the lines typed, then the keys; the entries it
    // listed, in file-table order (none when it listed nothing), and what
    // the console showed.
    std::vector<int> report(ReportMode mode, std::initializer_list<const char*> typed,
                            std::initializer_list<uint16_t> keys = {}, bool listed = true) {
        testcon::start(0);
        lines(typed);
        testcon::keys(keys);
        if (listed) testcon::keys({'S'});
        testcon::keys({' '});
        listfiles(choices, mode);
        EXPECT_EQ(testcon::pending(), 0u);
        shown = text();
        std::vector<int> out = selected();
        std::sort(out.begin(), out.end());
        return listed ? out : std::vector<int>{};
    }
    static std::string where(int i) {
        const filerec& f = cat.files[i];
        return std::string(f.name) + "." + f.ext + "@" + cat.disks[diskof(f)].name;
    }
    std::string shown;
};

TEST_F(AnalysisTest, BackupsAreCopiesOnOtherDisksAtLeastAsNew) {
    // Listed: B (its copy is older by the time), both E (the only other
    // copy is older; the newer one on WORK does not count), F (another
    // extension elsewhere) and G.ZIP (nowhere else). A (same date and
    // time), C (later time), D (newer on OLD though older on BACKUP) and the
    // member H (a plain file in another directory of BACKUP) are backed up.
    EXPECT_EQ(report(ReportMode::backups, {"work", ""}), (std::vector<int>{2, 5, 7, 8, 9}));
    EXPECT_NE(shown.find("\n5 of these match dup/unique/backedup criteria\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n        Files on WORK        without current backups\n"
                         "  File name     Size     Last updated     Disk volume Subdirectory\n"),
              std::string::npos)
        << shown;
    // Sorted by name and extension.
    std::vector<std::string> names;
    for (int i : selected()) names.push_back(where(i));
    EXPECT_EQ(names, (std::vector<std::string>{"B.TXT@WORK       ", "E.TXT@WORK       ", "E.TXT@WORK       ",
                                               "F.TXT@WORK       ", "G.ZIP@WORK       "}));
    EXPECT_EQ(choices.keys.count, 1);
    EXPECT_EQ(choices.keys.keys[0], KEY_NAME);

    // The subdirectory option keeps the checked disk's Root, but copies on
    // the other disks count in any directory: H in BACKUP's \ELSE still.
    EXPECT_EQ(report(ReportMode::backups, {"WORK", "2", "Root"}), (std::vector<int>{2, 5, 8, 9}));
    EXPECT_NE(shown.find("Subdirectory selection will only be applied to disk being checked for backups\n"),
              std::string::npos)
        << shown;

    // Markers the selection lets through are never listed.
    choices.selection.nomarkers = false;
    EXPECT_EQ(report(ReportMode::backups, {"WORK", ""}), (std::vector<int>{2, 5, 7, 8, 9}));
}

TEST_F(AnalysisTest, BackupOfFilesAllBackedUp) {
    report(ReportMode::backups, {"WORK", "1", "A.TXT", "H.*", ""}, {}, false);
    EXPECT_EQ(choices.selection.nsel, 0);
    EXPECT_NE(shown.find("\n0 of these match dup/unique/backedup criteria\nHit any key for main menu..."),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Output to"), std::string::npos);
}

TEST_F(AnalysisTest, BackupDiskNameAskedFirst) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        const char* message;
    } cases[] = {
        {"unknown disk", {'W', 'O', KEY_ENTER, ' '}, "Disk not found in database - hit any key"},
        {"wildcards are not patterns", {'W', '*', KEY_ENTER, ' '}, "Disk not found in database"},
        {"empty answer", {KEY_ENTER}, nullptr},
        {"ESC", {'W', KEY_ESC}, nullptr},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        for (uint16_t k : c.keys) testcon::keys({k});
        listfiles(choices, ReportMode::backups);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        std::string out = text();
        EXPECT_EQ(out.rfind("Enter name (no wildcards) of disk to check for backups: ", 0), 0u) << c.what << out;
        if (c.message != nullptr) EXPECT_NE(out.find(c.message), std::string::npos) << c.what << out;
        EXPECT_EQ(out.find("Available selection options"), std::string::npos) << c.what;
    }
}

TEST_F(AnalysisTest, DuplicatesAndUniqueFilesWithAndWithoutMatchingDates) {
    struct Case {
        const char* what;
        ReportMode mode;
        std::initializer_list<const char*> typed;
        uint16_t matching;   // the answer to the matching question
        std::vector<int> expected;
    } cases[] = {
        {"U matching: A on two disks, the member H and its plain copy", ReportMode::duplicates, {""}, 'y',
         {1, 10, 12, 19}},
        {"U by name only", ReportMode::duplicates, {""}, 'n', {1, 2, 3, 4, 5, 7, 10, 12, 13, 14, 15, 16, 19, 21}},
        {"^U matching, the default", ReportMode::unique, {""}, KEY_ENTER,
         {2, 3, 4, 5, 7, 8, 9, 13, 14, 15, 16, 17, 21}},
        {"^U by name only", ReportMode::unique, {""}, 'N', {8, 9, 17}},
        {"^U of one disk: the others' copies were not selected", ReportMode::unique, {"3", "WORK"}, 'n',
         {1, 2, 3, 4, 8, 9, 10}},
        {"^U of one file", ReportMode::unique, {"1", "G.ZIP", ""}, 'y', {9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report(c.mode, c.typed, {c.matching}), c.expected) << c.what;
        EXPECT_NE(shown.find("Require matching date and time before files are considered duplicates: "),
                  std::string::npos)
            << c.what;
        EXPECT_NE(shown.find(c.mode == ReportMode::unique ? "\n                        Unique files\n"
                                                          : "\n                       Duplicate files\n"),
                  std::string::npos)
            << c.what << shown;
    }
}

TEST_F(AnalysisTest, DuplicatesOfOneFileAreNone) {
    report(ReportMode::duplicates, {"1", "G.ZIP", ""}, {'y'}, false);
    EXPECT_EQ(choices.selection.nsel, 0);
    EXPECT_NE(shown.find("\n0 of these match dup/unique/backedup criteria\nHit any key for main menu..."),
              std::string::npos)
        << shown;
}

TEST_F(AnalysisTest, DuplicatesInTheirOwnOrder) {
    // Equal names side by side, then by date and time, size, disk and
    // directory.
    report(ReportMode::duplicates, {""}, {'n'});
    std::vector<std::string> order;
    for (int i : selected()) order.push_back(where(i));
    for (std::string& o : order) o.erase(o.find_last_not_of(' ') + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"A.TXT@BACKUP", "A.TXT@WORK", "B.TXT@BACKUP", "B.TXT@WORK",
                                               "C.TXT@WORK", "C.TXT@BACKUP", "D.TXT@BACKUP", "D.TXT@WORK",
                                               "D.TXT@OLD", "E.TXT@BACKUP", "E.TXT@WORK", "E.TXT@WORK",
                                               "H.DOC@BACKUP", "H.DOC@WORK"}));
}

}  // namespace
}  // namespace reporttest
