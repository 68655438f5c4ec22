// The LBR reader over libraries built byte by byte: both directory forms,
// sizes, CP/M day numbers, deleted and unused entries, and damage.
#include "tests/library/libfixture.h"

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

// The directory's own entry in the standard form: active status 0, eleven blanks for a name, index
// 0 and a length of one sector.
const std::string STANDARD = lbrentry(0, std::string(11, ' '), 0, 1);
// This name in place of the blanks marks the form whose entries carry their date and time as text.
const std::string TEXTDATED = lbrentry(0, "********DIR", 0, 1);

class LbrTest : public LibTest {
protected:
    // Comments are off, and the name given here is the one the error messages must show.
    Walked read(const std::string& bytes) { return walk(lbrscan, bytes, 0, "TEST.LBR"); }
};

// Day 1 is 1 January 1978, so 1978 and 1979 use up 730 days and 731 is 1 January 1980, the first
// DOS date. Earlier days, 0 included, are raised to it. Day 790 is 731 + 59, 29 February 1980. At
// the other end 47481 is 31 December 2107, the last DOS date, and later days stay there; the count
// from 44560 holds only if 2100 is no leap year.
TEST_F(LbrTest, CpmDayNumbers) {
    struct Case {
        uint16_t day;
        uint16_t date;
    } cases[] = {
        {0, dosdate(1980, 1, 1)},      {1, dosdate(1980, 1, 1)},      {730, dosdate(1980, 1, 1)},
        {731, dosdate(1980, 1, 1)},    {732, dosdate(1980, 1, 2)},    {790, dosdate(1980, 2, 29)},
        {791, dosdate(1980, 3, 1)},    {1096, dosdate(1980, 12, 31)}, {1097, dosdate(1981, 1, 1)},
        {4019, dosdate(1989, 1, 1)},   {8095, dosdate(2000, 2, 29)},  {44560, dosdate(2099, 12, 31)},
        {47481, dosdate(2107, 12, 31)}, {47482, dosdate(2107, 12, 31)}, {65535, dosdate(2107, 12, 31)},
    };
    for (const Case& c : cases) EXPECT_EQ(cpmdate(c.day), c.date) << c.day;
}

// A size is the sector count times 128 less the pad count: FOO has 3 * 128 - 100 = 284 bytes, and
// an entry of no sectors has 0. Names keep the case they are stored in.
TEST_F(LbrTest, MembersOfBothDirectoryForms) {
    struct Case {
        const char* what;
        std::string bytes;
        // In the text-dated form date and time follow each other with no gap, "1/2/05" and
        // "23:59:58", and the year 05 means 2005 while 89 means 1989. The pad count is the text's
        // eleventh character, so the 28 passed for DATED is overwritten by ':' and its size is 256
        // - 58 = 198. Text that is no date gives year 2000 with month and day 0, which is 20 << 9.
        std::vector<Member> expected;
    } cases[] = {
        {"standard form: sizes from sectors and pad count, CP/M dates",
         lbrlibrary(STANDARD, {lbrentry(0, "FOO     COM", 1, 3, 4019, dostime(10, 20, 30), 100),
                            lbrentry(0, "lower   txt", 4, 1, 0, 0, 0),
                            lbrentry(0, "NOEXT      ", 5, 0, 731, 0, 0)}),
         {{"FOO", "COM", dosdate(1989, 1, 1), dostime(10, 20, 30), 284, {}},
          {"lower", "txt", dosdate(1980, 1, 1), 0, 128, {}},
          {"NOEXT", "", dosdate(1980, 1, 1), 0, 0, {}}}},
        {"deleted entries are skipped, an unused one ends the directory",
         lbrlibrary(STANDARD, {lbrentry(0xFE, "GONE    COM", 1, 1), lbrentry(0, "KEPT    COM", 2, 1),
                            lbrentry(0xFF, "UNUSED  COM", 3, 1), lbrentry(0, "AFTER   COM", 4, 1)}),
         {{"KEPT", "COM", dosdate(1980, 1, 1), 0, 128, {}}}},
        {"text-dated form",
         lbrlibrary(TEXTDATED, {lbrentry(0, "DATED   DOC", 1, 2, 0, 0, 28, "12/25/8910:30:44"),
                             lbrentry(0, "NEWER   DOC", 3, 1, 0, 0, 0, "1/2/0523:59:58"),
                             lbrentry(0, "NODATE  DOC", 4, 1, 0, 0, 0, "none")}),
         // The pad count byte lies inside the text here and is taken as it is.
         {{"DATED", "DOC", dosdate(1989, 12, 25), dostime(10, 30, 44), 256 - ':', {}},
          {"NEWER", "DOC", dosdate(2005, 1, 2), dostime(23, 59, 58), 128 - '9', {}},
          {"NODATE", "DOC", static_cast<uint16_t>(20 << 9), 0, 128 - ' ', {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = read(c.bytes);
        EXPECT_EQ(w.members, c.expected);
        EXPECT_EQ(w.output, "");
    }
}

// The first entry must pass every check before a member is read: active status, a known name,
// index 0 and a length above 0. A file too short to hold that entry gets the same message.
TEST_F(LbrTest, InvalidDirectoriesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another name", lbrlibrary(lbrentry(0, "DIRECTORYLBR", 0, 1), {lbrentry(0, "FOO     COM", 1, 1)})},
        {"status not active", lbrlibrary(lbrentry(0xFE, std::string(11, ' '), 0, 1), {})},
        {"index not zero", lbrlibrary(lbrentry(0, std::string(11, ' '), 1, 1), {})},
        {"length zero", lbrlibrary(lbrentry(0, std::string(11, ' '), 0, 0), {})},
        {"shorter than one entry", std::string(20, '\0')},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = read(c.bytes);
        EXPECT_TRUE(w.members.empty());
        // The library itself stays in the catalogue as a plain entry with nothing behind it.
        EXPECT_EQ(cat.nf, lib + 1);
        EXPECT_EQ(w.output, "A:\\ARCS\\TEST.LBR is not a valid Novosielski .LBR file\r\n");
    }
}

TEST_F(LbrTest, ReadFailuresKeepTheMembersBeforeThem) {
    // A directory of two sectors in a file that ends after the first.
    std::string cut = lbrentry(0, std::string(11, ' '), 0, 2);
    for (const char* name : {"FIRST   COM", "SECOND  COM", "THIRD   COM"}) cut += lbrentry(0, name, 1, 0);
    // A member whose sectors lie past the end of the file.
    std::string beyond =
        lbrlibrary(STANDARD, {lbrentry(0, "FIRST   COM", 1, 1), lbrentry(0, "FAR     COM", 400, 1)}, 2);
    struct Case {
        const char* what;
        std::string bytes;
        // A member whose sectors cannot be reached is not kept, unlike in the ARC reader, which
        // keeps one whose data runs past the end. FAR would start at 400 * 128 = 51200.
        size_t kept;
    } cases[] = {{"directory cut short", cut, 3}, {"member past the end", beyond, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error message waits for a key; the count of pending keys below shows that this one
        // was taken.
        testcon::keys({' '});
        Walked w = read(c.bytes);
        ASSERT_EQ(w.members.size(), c.kept);
        EXPECT_EQ(w.members[0].name, "FIRST");
        const std::string& out = w.output;
        // Only the pieces of the message and their order are checked, not the full output as for
        // an invalid directory.
        EXPECT_NE(out.find("Error reading "), std::string::npos) << out;
        EXPECT_NE(out.find("A:\\ARCS\\TEST.LBR"), std::string::npos) << out;
        EXPECT_LT(out.find("Error reading "), out.find("A:\\ARCS\\TEST.LBR"));
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

// The other tests here read from memory, so this one goes through libadd to reach the opening by
// name. Unlike the other readers' plain line of output, this error takes a key press before the
// scan goes on.
TEST_F(LbrTest, UnopenableLibraryIsAnError) {
    testcon::keys({' '});
    DiskBuilder disk;
    CatalogueMembers sink(disk, lib);
    libadd(libfind("LBR"), "/nonexistent/dir/MISSING.LBR", sink);
    std::string out = output();
    EXPECT_NE(out.find("Unable to open "), std::string::npos) << out;
    EXPECT_NE(out.find("/nonexistent/dir/MISSING.LBR"), std::string::npos) << out;
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(cat.nf, lib + 1);
}

}  // namespace
}  // namespace libtest
