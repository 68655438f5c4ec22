// The one way out of either program: quitting, input that ran out, and a
// start-up that cannot get its memory all end here, so the terminal is
// always handed back the same way before the exit status is set.
#include <cstdlib>

#include "console/console.h"

namespace {

void (*exitnote)(ExitReason) = nullptr;

}  // namespace

void setexitnote(void (*note)(ExitReason why)) { exitnote = note; }

void conexit(ExitReason why) {
    conrestore();
    if (exitnote) exitnote(why);
    std::exit(static_cast<int>(why));
}
