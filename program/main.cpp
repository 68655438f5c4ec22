// diskomat: the disk cataloguer. Start-up prepares the console, the clock,
// the file names and the keyboard macros, runs the configuration start-up
// (which allocates the catalogue) and loads the database, then runs the
// main menu until the user quits.
#include "config/config.h"
#include "console/console.h"
#include "program/commands.h"
#include "program/program.h"
#include "program/shellopts.h"

int main(int argc, char** argv) {
    // Asked from a shell for what catalogues hold: no screen at all.
    if (int status = 0; shelloptions(argc, argv, status)) return status;
    startup(argc, argv);
    kbmacros(MacroMode::preset);
    configure(ConfMode::startup);
    // The configuration may ask for more rows than were checked at start.
    sizewarning();
    mainloop();
}
