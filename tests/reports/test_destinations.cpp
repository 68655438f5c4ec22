// P to the destinations that are not the screen: an export file read back
// by Python's csv module, a disk file with and without headers and margin,
// the printer command, a name that exists already, a drive that cannot be
// written, ESC at each question, and a disk that fills up.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/drives.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/scratch.h"

namespace reporttest {
namespace {

using scratch::slurp;

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The records of a delimited file as Python's csv module reads them with
// the separator given (strict: a badly quoted field is an error).
std::vector<std::vector<std::string>> csvrecords(const std::string& path, char separator) {
    // The script goes inside double quotes on the shell's command line, so it uses only single
    // quotes itself. Fields end in 0x1f and records in 0x1e, which leaves commas, quotes and line
    // ends in the data unambiguous. Latin-1 gives every byte a character, so decoding cannot fail.
    const std::string script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
        "    for row in csv.reader(f, delimiter=chr(int(sys.argv[2])), strict=True):\n"
        "        print('\\x1f'.join(row), end='\\x1e')\n";
    // The separator travels as its character code, 9 for a tab or 59 for a semicolon, so the shell
    // cannot take it for syntax or drop it.
    std::string command = "python3 -c \"" + script + "\" '" + path + "' " + std::to_string(separator);
    FILE* pipe = popen(command.c_str(), "r");
    // A failure comes back as a single odd record, so the caller's comparison fails and prints the
    // reason.
    if (pipe == nullptr) return {{"python3 did not start"}};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) return {{"python3 failed: " + out}};
    std::vector<std::vector<std::string>> records;
    std::istringstream rows(out);
    for (std::string row; std::getline(rows, row, '\x1e');) {
        records.emplace_back();
        std::istringstream fields(row);
        for (std::string field; std::getline(fields, field, '\x1f');) records.back().push_back(field);
        // getline reports no empty field after a final separator. A record ending in Root and
        // three separators yields Root and two empty fields in the loop; this adds the third.
        if (!row.empty() && row.back() == '\x1f') records.back().emplace_back();
    }
    return records;
}

// Puts the shelf in the catalogue for each test and gives it a scratch folder. The tests queue the
// whole dialog, run listfiles, then look at what was written and at testcon::pending, which shows
// whether each queued key was asked for.
class DestinationTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        shelf();
    }
    // The variables go first and the drives are reset after that, so that no later test finds an
    // image behind drive A.
    void TearDown() override {
        unsetenv("DKMPRN");
        unsetenv("DKMDRIVE_A");
        host::reset_drives();
        ReportTest::TearDown();
    }
    // P: all files, sorted by `keys`; then the keys the destination takes.
    static void print(const char* keys, std::initializer_list<uint16_t> destination) {
        // The empty line ends the selection dialog with all files chosen; the second line answers
        // the sort question.
        lines({"", keys});
        testcon::keys(destination);
    }
    scratch::Dir dir{"dkmdest"};
};

TEST_F(DestinationTest, ExportRecordsReadBackByPythonsCsvModule) {
    // A comment with every character that needs quoting.
    const std::string awkward = "say \"hi\"; or, not";
    // The table owns its comments, so the old one is released before its pointer is replaced.
    dkmfree(cat.files[1].comment);
    cat.files[1].comment = strsave(awkward.c_str());
    // The columns are name, extension, size, month, day, two-digit year, hour, minute, second,
    // disk, directory, archive, comment and category. The size of CHESS does not fit a signed
    // 32-bit number. NOTES lies in an archive, so its directory is that of TOOLS.ZIP.
    const std::vector<std::vector<std::string>> expected = {
        {"CHESS", "EXE", "3000000000", "6", "1", "88", "12", "0", "0", "GAMES      ", "\\GAMES\\CHESS", "", "",
         "BOARD"},
        {"NOTES", "DOC", "26", "2", "3", "91", "4", "5", "6", "WORK       ", "\\DOCS", "TOOLS.ZIP", "meeting notes",
         ""},
        {"README", "", "100", "1", "1", "90", "8", "0", "0", "WORK       ", "Root", "", awkward, "DOCS"},
        {"README", "TXT", "2000", "6", "15", "91", "12", "30", "44", "BACKUP1    ", "Root", "", "copy of work", ""},
        {"README", "TXT", "2000", "6", "15", "91", "12", "30", "44", "WORK       ", "Root", "", "", ""},
    };
    // Labels keep their padding, and those blanks get them quoted in each case. Asking for quotes
    // everywhere adds them to the text columns, empty ones included, but the numbers stay bare.
    struct Case {
        char separator;
        bool quoteall;
        std::string lastline;   // the record of README.TXT on WORK as written
    } cases[] = {
        {',', false, "README,TXT,2000,6,15,91,12,30,44,\"WORK       \",Root,,,\n"},
        {';', true, "\"README\";\"TXT\";2000;6;15;91;12;30;44;\"WORK       \";\"Root\";\"\";\"\";\"\"\n"},
        {'\t', false, "README\tTXT\t2000\t6\t15\t91\t12\t30\t44\t\"WORK       \"\tRoot\t\t\t\n"},
        // Blanks in the comments: those are quoted too.
        {' ', false, "README TXT 2000 6 15 91 12 30 44 \"WORK       \" Root   \n"},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        // The separator's code is part of the name, as in EXPORT44.TXT, so no case meets an
        // existing file and the overwrite question never takes a key.
        const std::string name = dir.file("EXPORT" + std::to_string(static_cast<int>(c.separator)) + ".TXT");
        lines({"1", "README.*", "NOTES.DOC", "CHESS.EXE", "", "1,2,3"});
        testcon::keys({'E', static_cast<uint16_t>(c.separator), static_cast<uint16_t>(c.quoteall ? 'y' : 'n')});
        lines({name.c_str()});
        listfiles(choices, ReportMode::print);
        EXPECT_EQ(testcon::pending(), 0u) << c.separator;
        std::string out = text();
        EXPECT_EQ(out.find("How many blank lines"), std::string::npos) << out;
        EXPECT_EQ(csvrecords(name, c.separator), expected) << int(c.separator);
        std::string written = slurp(name);
        ASSERT_GE(written.size(), c.lastline.size());
        EXPECT_EQ(written.substr(written.size() - c.lastline.size()), c.lastline) << written;
        // Headers, page breaks and margins belong to listings, not exports.
        EXPECT_EQ(written.find('\f'), std::string::npos);
        // Five records and nothing else, so a heading line would show up here as a sixth.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5) << written;
    }
}

// Each control byte in a label or comment has to come out as a period, whichever way the listing
// leaves the program. The label is exactly eleven bytes long, so it fills the name field and
// leaves the NUL behind it alone.
TEST_F(DestinationTest, ControlBytesFromADiskNeverReachAFileOrThePrinter) {
    // A label and a comment that would clear the terminal and retitle it
    // when the file is shown with cat.
    for (uint16_t d = 0; d < cat.nv; ++d)
        if (std::string(cat.disks[d].name, 4) == "WORK") std::memcpy(cat.disks[d].name, "W\x1b[2J\x1b[H\x07K ", 11);
    dkmfree(cat.files[1].comment);
    cat.files[1].comment = strsave("\x1b]0;owned\x07 \x1b[31mred");
    struct Case {
        const char* what;
        std::vector<uint16_t> destination;   // after the sort keys
        bool named;                           // the file name is typed
    } cases[] = {
        {"disk file", {'D'}, true},
        {"export", {'E', ',', 'n'}, true},
        {"printer", {'P'}, false},
    };
    const std::string name = dir.file("CONTROL.TXT");
    // The printer command writes to the same file as the other two cases, so one set of checks
    // serves all three.
    setenv("DKMPRN", ("sh -c 'cat > " + name + "'").c_str(), 1);
    for (const Case& c : cases) {
        testcon::start(0);
        // A file left by the previous case would bring up the overwrite question and shift the
        // queued answers by one.
        std::remove(name.c_str());
        print("", {});
        for (uint16_t k : c.destination) testcon::keys({k});
        if (c.named) lines({name.c_str()});
        // A disk file asks about headers, while the printer waits for a key once it is ready. An
        // export asks neither.
        if (c.destination[0] == 'D') testcon::keys({'y'});
        if (c.destination[0] == 'P') testcon::keys({' '});
        listfiles(choices, ReportMode::print);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        const std::string written = slurp(name);
        EXPECT_NE(written.find("W.[2J.[H.K"), std::string::npos) << c.what << "\n" << written;
        EXPECT_NE(written.find(".]0;owned. .[31mred"), std::string::npos) << c.what << "\n" << written;
        // Only line feed, form feed and carriage return may appear below 0x20. The cast matters
        // where char is signed: a byte such as 0xE4 would be negative and fail the comparison.
        for (char ch : written)
            EXPECT_TRUE(static_cast<uint8_t>(ch) >= 0x20 || ch == '\n' || ch == '\f' || ch == '\r')
                << c.what << ": byte " << int(ch);
    }
}

TEST_F(DestinationTest, ALongPathIsTakenWhole) {
    // Some 150 characters: more than any DOS name field, far less than a
    // host path may hold.
    std::string deep = dir.path() + "/A-RATHER-LONG-DIRECTORY-NAME/WITH/SEVERAL/LEVELS/OF/FOLDERS/BELOW/IT";
    std::filesystem::create_directories(deep);
    const std::string name = deep + "/REPORT-WITH-A-LONG-NAME.TXT";
    // Keeps the test honest about its purpose, however short the path of the scratch folder is.
    ASSERT_GT(name.size(), 100u);
    testcon::start(0);
    print("", {'D'});
    lines({name.c_str()});
    testcon::keys({'y'});
    listfiles(choices, ReportMode::print);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_NE(slurp(name).find("README   TXT"), std::string::npos) << text();
}

// The margin question appears only when a margin is configured, and its default follows the answer
// about headers: yes with them, no without.
TEST_F(DestinationTest, DiskFileHeadersAndMarginAsAnswered) {
    struct Case {
        const char* what;
        uint16_t margin;
        std::vector<uint16_t> answers;   // headers, then the margin question
        bool headers;
        uint16_t written_margin;
    } cases[] = {
        {"headers, margin by default", 4, {'y', KEY_ENTER}, true, 4},
        {"headers, margin refused", 4, {'y', 'n'}, true, 0},
        {"no headers: no margin by default", 4, {'n', KEY_ENTER}, false, 0},
        {"no headers, margin wanted", 4, {'n', 'y'}, false, 4},
        {"no margin configured: not asked", 0, {'y'}, true, 0},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        cfg.lmargin = c.margin;
        const std::string name = dir.file("LISTING.TXT");
        std::remove(name.c_str());
        // The third line ends the list of file names and the fourth leaves the sort keys empty.
        // The two entries then come out in file-table order, WORK's before BACKUP1's.
        lines({"1", "README.TXT", "", ""});
        testcon::keys({'D'});
        lines({name.c_str()});
        for (uint16_t k : c.answers) testcon::keys({k});
        listfiles(choices, ReportMode::print);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(text().find("left margin allowance") != std::string::npos, c.margin > 0) << c.what;
        const std::string m(c.written_margin, ' ');
        std::string entries = m + "README   TXT    2000   6/15/91  12:30:44  WORK        Root\n" + m +
                              "README   TXT    2000   6/15/91  12:30:44  BACKUP1     Root  copy of work\n";
        // In the title line the margin goes between the program's name and the word Listing,
        // making one blank five. The column heading and the entries have it in front.
        std::string head = c.written_margin == 4
                               ? " DISKOMAT     Listing  9:05  July 31, 1989              page 1\n" + m +
                                     "  File name     Size     Last updated     Disk volume Subdirectory\n"
                               : " DISKOMAT Listing  9:05  July 31, 1989              page 1\n"
                                 "  File name     Size     Last updated     Disk volume Subdirectory\n";
        // Only a listing with headers ends by ejecting its page, hence the form feed and carriage
        // return.
        EXPECT_EQ(slurp(name), c.headers ? head + entries + "\f\r" : entries) << c.what;
    }
}

// Answering no leads back to the file name question, where another name can be given. Answering
// yes replaces the old contents.
TEST_F(DestinationTest, AnExistingFileIsOverwrittenOnlyOnYes) {
    const std::string old = dir.put("OLD.TXT", "keep me\n");
    const std::string other = dir.file("OTHER.TXT");
    print("", {'D'});
    lines({old.c_str()});
    testcon::keys({'n'});
    lines({other.c_str()});
    testcon::keys({'y'});
    listfiles(choices, ReportMode::print);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string out = text();
    std::string typed = old;
    // The question shows the name in upper case, although the file is looked up and kept under the
    // name as typed.
    for (char& ch : typed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(out.find("File " + typed + " already exists, OK to overwrite it (Y/N)?  \bN\n\nEnter disk file name: "),
              std::string::npos)
        << out;
    EXPECT_EQ(slurp(old), "keep me\n");
    EXPECT_NE(slurp(other).find("README   TXT"), std::string::npos);

    testcon::start(0);
    print("", {'D'});
    lines({old.c_str()});
    testcon::keys({'y', 'n'});
    listfiles(choices, ReportMode::print);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(slurp(old).rfind("Volume label", 0), 0u) << slurp(old);   // headers refused
}

// ESC may come at any point of the dialog, even after the overwrite question was answered with
// yes. An old file must still be whole then, so nothing may touch it before the last question is
// answered.
TEST_F(DestinationTest, EscAtEveryQuestionWritesNothing) {
    const std::string name = dir.file("NEVER.TXT");
    struct Case {
        const char* what;
        // A function rather than a list of keys, since the dialogs mix typed lines with single
        // keys and some need the file name.
        std::function<void()> keys;
        bool old;   // a file of that name was there before
    } cases[] = {
        {"sort keys", [] { lines({""}); testcon::keys({'1', KEY_ESC}); }, false},
        {"destination", [] { print("", {'X', KEY_ESC}); }, false},
        {"disk file name", [] { print("", {'D', 'A', KEY_ESC}); }, false},
        {"separator", [] { print("", {'E', KEY_ESC}); }, false},
        {"export file name", [] { print("", {'E', ',', 'n', KEY_ESC}); }, false},
        {"blank lines", [&] { print("3", {'D'}); lines({name.c_str()}); testcon::keys({'y', KEY_ESC}); }, false},
        {"blank lines over an old file",
         [&] { print("3", {'D'}); lines({name.c_str()}); testcon::keys({'Y', 'y', KEY_ESC}); }, true},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        std::remove(name.c_str());
        if (c.old) std::ofstream(name, std::ios::binary) << "old report\n";
        c.keys();
        listfiles(choices, ReportMode::print);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(exists(name), c.old) << c.what;
        if (c.old) EXPECT_EQ(slurp(name), "old report\n") << c.what;
        // con.report must not be left pointing at a report once the command has ended.
        EXPECT_EQ(con.report, nullptr) << c.what;
        std::string out = text();
        EXPECT_EQ(out.find("Listing"), std::string::npos) << c.what;
        if (std::string(c.what) == "destination")
            EXPECT_NE(out.find("Output to Printer, Screen, Disk or Export (P/S/D/E)? X\n"
                               "Output to Printer, Screen, Disk or Export (P/S/D/E)? ^[\n"),
                      std::string::npos)
                << out;
    }
}

TEST_F(DestinationTest, ADriveThatHoldsAnImageCannotBeWritten) {
    setenv("DKMDRIVE_A", DKM_FIXTURES "/fat/fat12.img", 1);
    // The drives are looked up afresh, so that the variable set just before takes effect.
    host::reset_drives();
    print("", {'D'});
    lines({"A:\\LIST.TXT"});
    // The first key answers the headers question, the second acknowledges the message: the file is
    // opened only after the questions.
    testcon::keys({'y', ' '});
    listfiles(choices, ReportMode::print);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string out = text();
    EXPECT_NE(out.find("Unable to open A:\\LIST.TXT for output - hit any key"), std::string::npos) << out;
    EXPECT_EQ(out.find("Listing"), std::string::npos) << out;
    EXPECT_EQ(con.report, nullptr);
}

// The printer's pages are a disk file's with headers: a form feed before
// each header from the second page on and one to eject the last; with
// pagepause, the printer is readied before every page instead.
TEST_F(DestinationTest, ThePrinterCommandGetsTheListingInPages) {
    // Pages this short spread the few entries of the shelf over at least three pages, which the
    // ASSERT below insists on.
    cfg.pagelines = 6;
    const std::string diskfile = dir.file("DISK.TXT");
    print("3", {'D'});
    lines({diskfile.c_str()});
    testcon::keys({'y'});
    // Enter accepts the default for the blank lines between disks, which is one.
    lines({""});
    listfiles(choices, ReportMode::print);
    const std::string paged = slurp(diskfile);
    size_t pages = 0;
    // Each page title contains the word once, so counting it counts the pages.
    for (size_t at = paged.find(" Listing "); at != std::string::npos; at = paged.find(" Listing ", at + 1)) ++pages;
    ASSERT_GE(pages, 3u) << paged;
    // A blank line where the disk changes.
    EXPECT_NE(paged.find("BACKUP1     Root\n\nCHESS"), std::string::npos) << paged;

    const std::string printed = dir.file("printed.txt");
    // The path follows the script as an argument and reaches it as $0, so it needs no quoting
    // inside the script.
    setenv("DKMPRN", ("sh -c 'cat > \"$0\"' '" + printed + "'").c_str(), 1);
    for (int pause : {0, 1}) {
        testcon::start(0);
        cfg.pagepause = static_cast<uint16_t>(pause);
        print("3", {'P'});
        lines({""});
        // One key more than there are pages. Without pagepause a single key is used and as many as
        // there are pages remain; with it each page takes one and a single key remains.
        for (size_t page = 0; page <= pages; ++page) testcon::keys({' '});
        listfiles(choices, ReportMode::print);
        std::string out = text();
        size_t readied = 0;
        for (size_t at = out.find("Ready printer - hit any key"); at != std::string::npos;
             at = out.find("Ready printer - hit any key", at + 1))
            ++readied;
        // With a pause before each page the paper is changed by hand: the closing form feed and
        // carriage return go, and so do the form feeds between pages.
        std::string expected = paged;
        if (pause) {
            expected.erase(expected.size() - 2);   // no page to eject
            std::erase(expected, '\f');
        }
        EXPECT_EQ(slurp(printed), expected) << pause;
        EXPECT_EQ(readied, pause ? pages : 1u) << out;
        EXPECT_EQ(testcon::pending(), pause ? 1u : pages);
    }
}

// One command names a program that does not exist, the other has a quote that is never closed.
// Both must fail before the printer is announced as ready, and the blank acknowledges the message.
TEST_F(DestinationTest, APrinterCommandThatCannotStart) {
    for (const char* command : {"no-such-printer-command-xyz", "lp 'unclosed"}) {
        testcon::start(0);
        setenv("DKMPRN", command, 1);
        print("", {'P', ' '});
        listfiles(choices, ReportMode::print);
        EXPECT_EQ(testcon::pending(), 0u) << command;
        std::string out = text();
        EXPECT_NE(out.find("P\n\nUnable to open PRN for output - hit any key"), std::string::npos) << out;
        EXPECT_EQ(out.find("Ready printer"), std::string::npos) << out;
        EXPECT_EQ(con.report, nullptr);
    }
}

// Writes to files in `dir` fail once the folder holds `bytes`: on a tmpfs
// of that size mounted there when this process may mount one, else in a
// child process with that file-size limit. What `body` returned, and the
// file `name` as it was left.
struct Limited {
    int result;
    std::string written;
};
Limited onfulldisk(const std::string& dir, size_t bytes, const std::string& name, const std::function<int()>& body) {
    const std::string mount = "mount -t tmpfs -o size=" + std::to_string(bytes) + " dkmfull '" + dir + "' 2>/dev/null";
    if (std::system(mount.c_str()) == 0) {
        // Braces evaluate their items from left to right, so the file is read after body has run
        // and before the mount, with all it holds, is taken away.
        Limited l{body(), slurp(dir + "/" + name)};
        if (std::system(("umount '" + dir + "'").c_str()) != 0) ADD_FAILURE() << "umount " << dir;
        return l;
    }
    // Empties the stdio buffers, since the child gets a copy of them and a flush there would print
    // the pending text a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        struct rlimit limit {bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored the write fails with an error, which is what the program is meant to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        // Leaves at once, so the child never runs the remaining tests or the parent's clean-up.
        // The result travels as the exit status and has to fit in 0 to 255.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 100 stands for a child that ended on a signal; run never returns that value.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 100, slurp(dir + "/" + name)};
}

TEST_F(DestinationTest, AFullDiskStopsTheListingAndLeavesTheOldFile) {
    sample::tables(500, 20, 10);
    uint16_t d = sample::disk("MANY", 1474560, 0, 400, 0, 0, 'N');
    for (int i = 0; i < 400; ++i) {
        // Eight characters, from F0000000 to F0000399, and the NUL.
        char n[9];
        std::snprintf(n, sizeof n, "F%07d", i);
        sample::file(n, "DAT", d, 0, static_cast<uint32_t>(i), dosdate(1990, 1, 1), 0);
    }
    scratch::Dir full("dkmfull");
    const std::string old = "an older report\n";
    // Returns 0 when the full-disk message appeared, 1 when it did not, 2 when the program asked
    // for more keys than were queued and 3 when keys were left over.
    auto run = [&](const std::string& name) {
        std::ofstream(name, std::ios::binary) << old;
        testcon::start(0);
        print("", {'D'});
        lines({name.c_str()});
        // Yes to overwriting, yes to headers, and a blank that only the error message would take.
        testcon::keys({'Y', 'y', ' '});
        try {
            listfiles(choices, ReportMode::print);
        } catch (const testcon::OutOfKeys&) {
            return 2;
        }
        std::string out = text();
        if (testcon::pending() != 0) return 3;
        return out.find("Output error (full disk?) - hit any key") != std::string::npos ? 0 : 1;
    };
    const std::string whole = dir.file("WHOLE.TXT");
    EXPECT_EQ(run(whole), 3);   // no error: the key for its message is left
    const std::string all = slurp(whole);
    // The complete report is well over twice the 8192 bytes allowed below, so the limit is sure to
    // be hit while writing.
    ASSERT_GT(all.size(), 20000u);

    Limited l = onfulldisk(full.path(), 8192, "FULL.TXT", [&] { return run(full.file("FULL.TXT")); });
    EXPECT_EQ(l.result, 0) << "the message, then back to the menu";
    EXPECT_EQ(l.written, old) << "no partial report under the name";
}

}  // namespace
}  // namespace reporttest
