// The first start without a configuration file runs the dialog and offers
// to save; the next start reads the saved file and asks nothing about it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"

namespace {

TEST(FirstStart, DialogRunsSavesAndTheNextStartReadsTheFile) {
    TempDir dir;
    std::string cnf = dir.path() + "/DISKOMAT.CNF";
    {
        // No configuration is written into the directory beforehand, so this start has to run the
        // dialog. The inner block ends this session before the second one begins, while the
        // directory and its saved file live on.
        TmuxSession s(diskomat_path(), dir.path());
        ASSERT_TRUE(s.wait_for("Configuration file " + cnf + " not found.", 15)) << s.screen();
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Do you want to make any changes or read in a configuration file? N")) << s.screen();
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Do you want to save configuration info? ")) << s.screen();
        s.type("Y");
        ASSERT_TRUE(s.wait_for("Enter configuration file name (default is " + cnf + "):")) << s.screen();
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z:")) << s.screen();
        // Y answers the question Q raises and is typed without waiting for it.
        s.type("Q");
        s.type("Y");
        ASSERT_TRUE(s.wait_exit()) << s.screen();
    }
    // Fatal on a wrong length, since the second start would have no sound file to read.
    ASSERT_EQ(slurp(cnf).size(), 185u);

    TmuxSession again(diskomat_path(), dir.path());
    ASSERT_TRUE(again.wait_for("Configuration initialized from file " + cnf, 15)) << again.screen();
    ASSERT_TRUE(again.wait_for("Name of input file")) << again.screen();
    // Looked for only once the later prompt is up; any earlier, the text could be missing just
    // because nothing was drawn yet.
    EXPECT_EQ(again.screen().find("Do you want to make any changes"), std::string::npos) << again.screen();
}

}  // namespace
