// The configuration start-up and ^G as the program runs them: the dialog,
// then the database the configuration names, loaded without asking for
// its name.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "program/program.h"
#include "tests/support/confsetup.h"
#include "tests/support/testconsole.h"

namespace {

using conftest::catalogue;
using conftest::usename;

TEST(Configure, StartUpWithAFileAsksNothingAndAllocates) {
    std::string dir = conftest::tempdir();
    conftest::fresh(0);
    cfg.maxfiles = 500;
    conftest::writefile(dir + "START.CNF", confbytes());
    freetabs();
    usename(dir + "START.CNF");
    dkmfree(cat.dbname);
    cat.dbname = strsave((dir + "START.DIR").c_str());
    cat.namegiven = true;
    testcon::take_stream();
    testcon::keys({' '});   // the database file is not there: its message waits
    configure(ConfMode::startup);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string s = testcon::stream();
    EXPECT_NE(s.find("Configuration initialized from file " + dir + "START.CNF"), std::string::npos);
    EXPECT_NE(s.find("File " + dir + "START.DIR not found"), std::string::npos);
    EXPECT_EQ(s.find("Do you want"), std::string::npos);
    EXPECT_EQ(cat.cap_files, 500);
    EXPECT_FALSE(cat.namegiven);
}

TEST(Configure, NamedConfigurationLoadsTheDatabaseOfTheSameName) {
    std::string dir = conftest::tempdir();
    conftest::fresh(0);
    cfg.maxfiles = 1234;
    conftest::writefile(dir + "WORK.CNF", confbytes());
    conftest::fresh(0);
    catalogue(4);
    cat.unsaved = true;
    usename(dir + "WORK.CNF");
    testcon::take_stream();
    testcon::keys({' '});
    configure(ConfMode::reload);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string s = testcon::stream();
    // Different limits empty the catalogue without the erase question.
    EXPECT_EQ(s.find("Size limits cannot be changed"), std::string::npos);
    EXPECT_EQ(cat.cap_files, 1234);
    EXPECT_EQ(std::string(cat.dbname), dir + "WORK.DIR");
    EXPECT_NE(s.find("File " + dir + "WORK.DIR not found"), std::string::npos);
    EXPECT_FALSE(cat.unsaved);
    EXPECT_FALSE(cat.namegiven);
}

}  // namespace
