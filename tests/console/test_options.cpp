// The options before the names: "--" ends them and goes, so the names
// after it may begin with a minus; names alone pass untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace {

std::vector<std::string> after(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    answerinfo(argc, argv.data(), {"diskomat", "4.05", "today", "usage\n"});
    return std::vector<std::string>(argv.begin(), argv.begin() + argc);
}

TEST(Options, DoubleDashEndsThemAndNamesStay) {
    struct Case {
        std::vector<std::string> args, left;
    } cases[] = {
        {{"diskomat"}, {"diskomat"}},
        {{"diskomat", "MY.CNF", "*"}, {"diskomat", "MY.CNF", "*"}},
        {{"diskomat", "--", "-odd.cnf"}, {"diskomat", "-odd.cnf"}},
        {{"diskomat", "A.CNF", "--", "--help"}, {"diskomat", "A.CNF", "--help"}},
        {{"diskomat", "-"}, {"diskomat", "-"}},
    };
    for (const Case& c : cases) EXPECT_EQ(after(c.args), c.left) << c.args.size();
}

TEST(Options, AnUnknownOneEndsTheRunWithStatusTwo) {
    EXPECT_EXIT(after({"diskomat", "--foo"}), ::testing::ExitedWithCode(2), "unknown option --foo");
}

}  // namespace
