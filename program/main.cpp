// diskomat: the disk cataloguer. Start-up prepares the console, the clock,
// the file names and the keyboard macros, runs the configuration start-up
// (which allocates the catalogue) and loads the database, then runs the
// main menu until the user quits.
#include "config/config.h"
#include "console/console.h"
#include "program/commands.h"
#include "program/program.h"

int main(int argc, char** argv) {
    startup(argc, argv);
    kbmacros(MacroMode::preset);
    configure(ConfMode::startup);
    // The configuration may ask for more rows than were checked at start.
    sizewarning();
    mainloop();
}
