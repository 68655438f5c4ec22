// The splitter's file names: the defaults beside the input, and what each
// command-line parameter does to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "split/split.h"
#include "tests/support/testconsole.h"
#include "tests/support/caseprint.h"

namespace {

// One command line and the four names it must lead to. The message is matched as a part of screen
// row 0; an empty one demands that the row stay blank.
struct NamesCase {
    std::vector<std::string> args;
    const char* cnf;
    const char* input;
    const char* first;
    const char* second;
    const char* message;   // on the screen, or ""
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << "arguments " << caseprint::words(c.args); }

class Names : public ::testing::TestWithParam<NamesCase> {
protected:
    // The two variables must be set before splitdefaults runs, since the expected defaults lie in
    // their directories: /cur for the configuration, /data for the input and both outputs.
    void SetUp() override {
        testcon::start(1);
        setenv("DKMICNF", "/cur/DISKOMAT.CNF", 1);
        setenv("DKMIDIR", "/data/CAT.DAT", 1);
        splitdefaults(names);
    }
    // The names are heap strings owned by the test. The pointer cnfname outlives the fixture, so
    // it is cleared as well, or the next test would start with a pointer to freed memory.
    void TearDown() override {
        unsetenv("DKMICNF");
        unsetenv("DKMIDIR");
        for (char* p : {cnfname, names.input, names.output[0], names.output[1]}) dkmfree(p);
        cnfname = nullptr;
    }
    SplitNames names;
};

// Parameters count by position: configuration, input, first output, second output. With "*",
// "OLD", "*", "B" the stars leave their defaults alone, OLD becomes /data/OLD.DAT and B becomes
// /data/B.DAT.
TEST_P(Names, FollowTheParameters) {
    const NamesCase& c = GetParam();
    // Slot 0 holds the program name, as in main. The other pointers lead into the strings of the
    // case, which outlive the call.
    std::vector<char*> argv{const_cast<char*>("dkmsplit")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    splitargs(static_cast<int>(argv.size()), argv.data(), names);
    EXPECT_STREQ(cnfname, c.cnf);
    EXPECT_STREQ(names.input, c.input);
    EXPECT_STREQ(names.output[0], c.first);
    EXPECT_STREQ(names.output[1], c.second);
    std::string screen = testcon::row(0);
    if (*c.message)
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    else
        EXPECT_EQ(screen.find_first_not_of(' '), std::string::npos) << screen;
}

// The outputs take the default input's directory and extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, Names,
    ::testing::Values(
        NamesCase{{}, "/cur/DISKOMAT.CNF", "/data/CAT.DAT", "/data/1ST_HALF.DAT", "/data/2ND_HALF.DAT", ""},
        NamesCase{{"WORK", "="}, "/cur/WORK.CNF", "/cur/WORK.DIR", "/data/1ST_HALF.DAT", "/data/2ND_HALF.DAT", ""},
        NamesCase{{"*", "OLD", "*", "B"}, "/cur/DISKOMAT.CNF", "/data/OLD.DAT", "/data/1ST_HALF.DAT",
                  "/data/B.DAT", ""},
        NamesCase{{"=", "*", "=", "/tmp/x.dir"}, "/cur/DISKOMAT.CNF", "/data/CAT.DAT", "/data/1ST_HALF.DAT",
                  "/tmp/x.dir", ""},
        NamesCase{{"*", "*", "A.ONE", "B.TWO", "C"}, "/cur/DISKOMAT.CNF", "/data/CAT.DAT", "/data/A.ONE",
                  "/data/B.TWO", "Extra command line parameter(s) starting with C ignored"}));

}  // namespace
