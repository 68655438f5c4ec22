#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/names.h"

#include "tests/support/caseprint.h"

namespace {

struct MergeCase {
    const char* over;
    const char* base;
    const char* expected;
};
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << caseprint::text(c.over) << " over " << caseprint::text(c.base);
}

class MergeSpec : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeSpec, TakesEachPartFromOverWhenPresent) {
    const MergeCase& c = GetParam();
    char* merged = mergespec(c.over, c.base);
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(merged, c.expected);
    dkmfree(merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeSpec,
    ::testing::Values(
        MergeCase{"WORK", "/home/u/", "/home/u/WORK"},
        MergeCase{"B:", "/home/u/DISKOMAT.DIR", "B:/home/u/DISKOMAT.DIR"},
        MergeCase{"", "C:\\DKM\\DISKOMAT.CNF", "C:\\DKM\\DISKOMAT.CNF"},
        MergeCase{"X.TXT", "C:\\DKM\\DISKOMAT.CNF", "C:\\DKM\\X.TXT"},
        MergeCase{".BAK", "C:\\DKM\\DISKOMAT.DIR", "C:\\DKM\\DISKOMAT.BAK"},
        // Host names keep every character: no 8.3 or 62-character cuts.
        MergeCase{"/very/long_directory_name/catalogue-2026.database", "x", "/very/long_directory_name/catalogue-2026.database"},
        // The extension starts at the last dot of the final component only.
        MergeCase{"/a.b/disks.tar.dir", "y.CNF", "/a.b/disks.tar.dir"},
        MergeCase{"/a.b/noext", "q.CNF", "/a.b/noext.CNF"},
        // Both separators count, mixed as typed.
        MergeCase{"sub\\deeper/NAME", "/top/", "sub\\deeper/NAME"},
        // A full host path takes neither drive nor directory from a name on
        // a drive, only what it lacks of name and extension.
        MergeCase{"/SRV/OLD/CAT.DIR", "C:\\CAT\\DISKOMAT.DIR", "/SRV/OLD/CAT.DIR"},
        MergeCase{"/SRV/OLD/", "C:\\CAT\\DISKOMAT.DIR", "/SRV/OLD/DISKOMAT.DIR"},
        MergeCase{"~/CAT", "C:\\CAT\\DISKOMAT.DIR", "~/CAT.DIR"},
        // Any other name merges as on DOS: the root of the current drive,
        // a directory relative to the drive's current one.
        MergeCase{"\\DATA\\X", "C:\\CAT\\DISKOMAT.DIR", "C:\\DATA\\X.DIR"},
        MergeCase{"SUB/X.DIR", "C:\\CAT\\DISKOMAT.DIR", "C:SUB/X.DIR"},
        MergeCase{"~X/Y", "C:\\CAT\\DISKOMAT.DIR", "C:~X/Y.DIR"}));

struct DefCase {
    const char* typed;
    const char* current;
    const char* dflt;
    const char* expected;
};
void PrintTo(const DefCase& c, std::ostream* os) {
    *os << caseprint::text(c.typed) << " over " << caseprint::text(c.current) << " default " << caseprint::text(c.dflt);
}

class DefName : public ::testing::TestWithParam<DefCase> {};

TEST_P(DefName, CompletesMissingPartsFromTheDefault) {
    const DefCase& c = GetParam();
    HeapText result(defname(c.typed, c.current, c.dflt));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result.get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefName,
    ::testing::Values(
        DefCase{nullptr, nullptr, "DISKOMAT.CNF", "DISKOMAT.CNF"},
        DefCase{nullptr, "/work/", "DISKOMAT.CNF", "/work/DISKOMAT.CNF"},
        DefCase{"WORK", "/work/", "DISKOMAT.CNF", "/work/WORK.CNF"},
        DefCase{"B:", "/work/", "DISKOMAT.DIR", "B:/work/DISKOMAT.DIR"},
        DefCase{"other.cfg", nullptr, "DISKOMAT.CNF", "other.cfg"},
        DefCase{"/abs/path/", "/work/", "DISKOMAT.DIR", "/abs/path/DISKOMAT.DIR"},
        DefCase{"/SRV/OLD/CAT.DIR", "C:\\CAT\\DISKOMAT.DIR", "", "/SRV/OLD/CAT.DIR"},
        DefCase{"~/", "C:\\CAT\\", "DISKOMAT.DIR", "~/DISKOMAT.DIR"}));

}  // namespace
