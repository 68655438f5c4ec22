// Start-up of the cataloguer, up to the configuration: screen mode from the
// environment, banner and pause, the date check, default file names and the
// command line.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "core/runstart.h"
#include "config/config.h"
#include "dbfile/dbfile.h"
#include "disks/disks.h"
#include "program/commands.h"
#include "program/program.h"
#include "host/clock.h"
#include "host/terminal.h"

namespace {

// VERSION and VERSION_DATE go both to answerinfo and into the banner, so the two places show the
// same values.
constexpr const char* VERSION = "4.05";
constexpr const char* VERSION_DATE = "July 31, 1989";

// The CONFIGURATION and DATABASE paragraphs describe what scan_command_line does with *, = and
// plain names; a change there needs one here.
constexpr const char* USAGE =
    "Usage: diskomat [--] [CONFIGURATION [DATABASE]]\n"
    "       diskomat --find PATTERN | --text WORD | --volumes | --export\n"
    "                [--csv | --json] [CATALOGUE...]\n"
    "       diskomat --add SOURCE... --to CATALOGUE\n"
    "       diskomat --help | -h | --version\n"
    "\n"
    "Catalogues disks (floppies, raw devices, disk images, directories, disks\n"
    "kept in archives) and the members of the archives on them in one\n"
    "database file.\n"
    "\n"
    "  CONFIGURATION  configuration file (default $DKMICNF, else DISKOMAT.CNF in\n"
    "                 the working directory); * keeps the default\n"
    "  DATABASE       database file (default $DKMIDIR, else DISKOMAT.DIR); * keeps\n"
    "                 the default, = names it after the configuration file; given,\n"
    "                 it is loaded without asking for its name\n"
    "  --             ends the options: the names after it may begin with -\n"
    "\n"
    "From the shell, without the screen (default catalogue: $DKMIDIR, else\n"
    "DISKOMAT.DIR):\n"
    "  --find PATTERN, -f  entries whose name matches a file spec (*.ZIP,\n"
    "                      GAME?.EXE, \\GAMES\\*.*), archive members too\n"
    "  --text WORD         entries with the word in a name, comment or category\n"
    "  --volumes           one line per disk\n"
    "  --export            every entry\n"
    "  --add SOURCE... --to CATALOGUE\n"
    "                      adds each source (a directory, an image or device,\n"
    "                      an archive or compressed image, a pattern of them)\n"
    "                      as A adds a disk, and saves\n"
    "  --csv, --json       RFC 4180 records with a header row, or JSON lines\n"
    "  Exit status: 0 found or added, 1 nothing found or a limit stopped\n"
    "  --add, 2 usage error, a catalogue or source that could not be read.\n"
    "\n"
    "Environment:\n"
    "  DKMDRIVE_A..DKMDRIVE_Z  a drive letter's source: a directory, a FAT image or\n"
    "                          device, or a pattern of images ('/disks/*.img')\n"
    "  DKMDISP                 screen mode: D ANSI output (default), M monochrome,\n"
    "                          C colour\n"
    "  COMSPEC, SHELL          the shell of the S command (else /bin/sh)\n"
    "\n"
    "A name typed with a drive letter (A:\\CATALOG.DIR) is on that drive; one that\n"
    "starts with / or ~/ is a full path on this machine; any other is merged with\n"
    "the current name.\n";

}  // namespace


// With DKMDISP unset, getenv gives null, and that null is passed on as it is.
void choose_screen_mode() { setstartmode(std::getenv("DKMDISP")); }

// Shows the banner for about four seconds (two with DKMICNF set), counted in
// changes of the clock's seconds; the last reading is the start time.
void banner_pause() {
    // Keys from a script: nobody reads the banner.
    int changes_wanted = !host::console().interactive() ? 1 : std::getenv("DKMICNF") ? 3 : 5;
    // No clock second equals -1, so the first reading already counts as a change. Five changes are
    // therefore that reading plus four ticks, and three are the reading plus two. Without an
    // interactive console the one wanted change is met at once and the loop ends without a nap.
    int changes = 0, last_second = -1;
    host::DateTime t{};
    // The banner must be out before the wait begins, or the pause would pass with nothing to read.
    conflush();
    while (changes < changes_wanted) {
        t = host::now();
        // Tests for a different second, not a later one: a clock set back ends the wait too, and a
        // jump of several seconds counts once.
        if (t.second != last_second) {
            ++changes;
            last_second = t.second;
        }
        if (changes < changes_wanted) host::nap();
    }
    // Only the time of day is stored here; the date part of started comes from date_is_sane.
    // Listing headers print both.
    started.hour = t.hour;
    started.minute = t.minute;
    started.second = t.second;
}

// Fills in the date of started before judging it, so that it is set even when the user carries on
// with a doubtful one. False means the user declined, and startup then leaves.
bool date_is_sane() {
    host::DateTime today = host::now();
    started.year = today.year;
    started.month = today.month;
    started.day = today.day;
    if (today.year >= 1989) return true;
    scrputs("You have not initialized the date properly.  This will mess up the\n"
            "date indexed field if you add a new disk to the database, as well\n"
            "as giving an incorrect creation date for any volume labels written.\n\n",
            To::screen);
    scrbeep();
    scrputs("Do you want to continue (Y/N)? ", To::screen);
    return yesno(Offer::no);
}

void default_names() { cat.dbname = startnames(); }

// Argument 1 is the configuration, argument 2 the database. They are taken in that order because a
// database given as = is named from cnfname, which argument 1 may just have changed.
void scan_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Reaching a third argument ends the scan: it alone is named in the message, and the first
        // two have already taken effect.
        if (i == 3) {
            std::snprintf(msgbuf, sizeof msgbuf, "Extra command line parameter(s) starting with %s ignored", arg);
            scrputs(msgbuf, To::screen);
            scrnewline(To::screen);
            return;
        }
        // Set before the tests for * and =, so a second argument of either kind also counts as a
        // given name.
        if (i == 2) cat.namegiven = true;
        // Only the first character is looked at, so *.CNF keeps the default just as * does; = has
        // to stand alone.
        if (arg[0] == '*') continue;
        if (i == 1) {
            if (arg[0] == '=' && arg[1] == '\0') continue;
            takename(cnfname, defname(arg, cnfname, "DISKOMAT.CNF"));
        } else if (arg[0] == '=' && arg[1] == '\0') {
            // The extension comes from the first name and the rest from the configuration: with
            // cnfname WORK.CNF, = gives WORK.DIR.
            takename(cat.dbname, mergespec(".DIR", cnfname));
        } else {
            takename(cat.dbname, defname(arg, cat.dbname, "DISKOMAT.DIR"));
        }
    }
}


void startup(int argc, char** argv) {
    // Asked from a shell: the answer goes to standard output, and the
    // terminal is never taken over.
    answerinfo(argc, argv, {"diskomat", VERSION, VERSION_DATE, USAGE});
    cat.nf = cat.nv = 0;
    cat.unsaved = false;
    choose_screen_mode();
    conopen();
    setexitnote(exitnote);
    sizewarning();
    std::snprintf(msgbuf, sizeof msgbuf, "\n\nDISKOMAT disk indexing program version %s - %s\n", VERSION,
                  VERSION_DATE);
    scrputs(msgbuf, To::screen);
    scrputs("\nStandard version for most MS/PC-DOS machines\n", To::screen);
    banner_pause();
    // The date is settled before any name is worked out, so declining leaves with the catalogue
    // still empty.
    if (!date_is_sane()) leave();
    // The defaults must be in place first: the scan leaves them alone for * or a missing argument,
    // and merges a typed name with them.
    default_names();
    scan_command_line(argc, argv);
}

void configure(ConfMode mode) {
    if (confmenu(mode)) getdkm();
    // Cleared whether or not getdkm ran: a database name from the command line counts for the
    // first configuration only.
    cat.namegiven = false;
}
