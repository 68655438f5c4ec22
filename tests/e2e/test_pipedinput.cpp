// Keys read from a pipe: the program does what they say and, when they run
// out, stops with status 3 and says whether unsaved data was lost.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"
#include "tests/support/caseprint.h"

namespace {

struct PipedCase {
    const char* keys;      // after the start-up's two Enters
    const char* stderr_says;
};
void PrintTo(const PipedCase& c, std::ostream* os) { *os << "keys " << caseprint::text(c.keys); }

class PipedInput : public ::testing::TestWithParam<PipedCase> {};

TEST_P(PipedInput, EndOfInputStopsWithStatusThree) {
    TempDir dir;
    write_default_config(dir.path());
    std::string command = "cd '" + dir.path() + "' && printf '\\r\\r" + GetParam().keys + "' | DKMICNF=DISKOMAT.CNF DKMDRIVE_A=. '" +
                          diskomat_path() + "' >/dev/null 2>err.txt; echo $?";
    EXPECT_EQ(run_capture(command), "3\n");
    EXPECT_EQ(slurp(dir.path() + "/err.txt"), GetParam().stderr_says);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipedInput,
    ::testing::Values(PipedCase{"D", "Input ended: nothing unsaved was lost.\n"},
                      // ^A and SPACE add a dummy entry for the (unlabelled)
                      // directory drive, E names it: it is then unsaved.
                      PipedCase{"\\001 EDUMMY\\r", "Input ended: the unsaved changes to the catalogue were discarded.\n"},
                      // A key the menu does not know gets "What?" and takes
                      // no other key with it.
                      PipedCase{"7\\001 EDUMMY\\r", "Input ended: the unsaved changes to the catalogue were discarded.\n"}));

}  // namespace
