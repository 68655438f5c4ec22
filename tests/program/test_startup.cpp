/*
 * Checks what happens before the first menu: reading the command line into the configuration and
 * database names, the banner's pause, and the question about an unset date. The names, the start
 * time in started and the test clock are global, so each test sets what it needs and restores the
 * clock or the environment afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/catalog.h"
#include "core/runstart.h"
#include "config/config.h"
#include "dbfile/dbfile.h"
#include "program/program.h"
#include "host/clock.h"
#include "tests/support/testconsole.h"
#include "tests/support/caseprint.h"

namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    const char* cnfname;
    const char* dbname;
    bool namegiven;
    const char* message;   // shown on the screen, or ""
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << "arguments " << caseprint::words(c.args); }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override {
        testcon::start(1);
        started = RunStart{};
        // Both defaults are heap strings, because TearDown releases whatever the names point to
        // after the scan.
        cnfname = strsave("/cur/DISKOMAT.CNF");
        cat.dbname = strsave("/cur/DISKOMAT.DIR");
    }
    void TearDown() override {
        dkmfree(cnfname);
        dkmfree(cat.dbname);
    }
};

TEST_P(CommandLine, SetsTheNamesAsTheParametersSay) {
    const CommandLineCase& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("diskomat")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    scan_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_STREQ(cnfname, c.cnfname);
    EXPECT_STREQ(cat.dbname, c.dbname);
    EXPECT_EQ(cat.namegiven, c.namegiven);
    std::string screen = testcon::row(0) + testcon::row(1);
    if (*c.message)
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    else
        EXPECT_EQ(screen.find_first_not_of(' '), std::string::npos) << screen;
}

// The first parameter names the configuration, the second the database. An asterisk keeps the
// default, an equals sign borrows the other one's name, and a bare drive is put before the default
// path. A second parameter sets namegiven even when it is an asterisk.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{{}, "/cur/DISKOMAT.CNF", "/cur/DISKOMAT.DIR", false, ""},
        CommandLineCase{{"*", "B:"}, "/cur/DISKOMAT.CNF", "B:/cur/DISKOMAT.DIR", true, ""},
        CommandLineCase{{"WORK", "="}, "/cur/WORK.CNF", "/cur/WORK.DIR", true, ""},
        CommandLineCase{{"=", "*"}, "/cur/DISKOMAT.CNF", "/cur/DISKOMAT.DIR", true, ""},
        CommandLineCase{{"/etc/x/my.cnf"}, "/etc/x/my.cnf", "/cur/DISKOMAT.DIR", false, ""},
        CommandLineCase{{"A", "B", "C", "D"}, "/cur/A.CNF", "/cur/B.DIR", true,
                        "Extra command line parameter(s) starting with C ignored"}));

TEST(Startup, BannerPauseCountsClockSecondsAndKeepsTheLastReading) {
    testcon::start(1);
    host::set_test_clock({2026, 12, 23, 10, 20, 30});
    unsetenv("DKMICNF");
    banner_pause();
    // The test clock moves one second a reading: five readings.
    EXPECT_EQ(started.hour, 10);
    EXPECT_EQ(started.minute, 20);
    EXPECT_EQ(started.second, 34);
    // With DKMICNF set the pause is shorter: three more readings, 35, 36 and 37.
    setenv("DKMICNF", "x.cnf", 1);
    banner_pause();
    EXPECT_EQ(started.second, 37);
    unsetenv("DKMICNF");
    host::use_real_clock();
}

TEST(Startup, DateBefore1989AsksAndDefaultsToStopping) {
    testcon::start(1);
    host::set_test_clock({1988, 5, 1, 0, 0, 0});
    testcon::type("\r");
    EXPECT_FALSE(date_is_sane());
    EXPECT_EQ(testcon::row(0).substr(0, 43), "You have not initialized the date properly.");
    EXPECT_EQ(testcon::bells(), 1);
    // One key answers the question, without Enter.
    testcon::type("y");
    EXPECT_TRUE(date_is_sane());
    host::set_test_clock({2026, 12, 23, 0, 0, 0});
    EXPECT_TRUE(date_is_sane());
    // The year since 1980 sits above nine bits, the month above five: 46 * 512 + 384 + 23 = 23959.
    EXPECT_EQ(startdate_packed(), (2026 - 1980) * 512 + 12 * 32 + 23);
    host::use_real_clock();
}

}  // namespace
