// The splitter's run: banner, names, configuration, the input read whole,
// the two output names, the marking screen, and the two outputs written.
//
// Nothing is written under an output's name before the marking screen ends
// with W, and then only whole: each output goes to a temporary file beside
// its name, and both are complete and flushed before either takes its name.
// Every way out hands the terminal back first (which clears the screen), so
// the run's last words are said again after it, where the shell shows them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"
#include "console/drivecheck.h"
#include "host/files.h"
#include "reports/reports.h"
#include "reports/text.h"
#include "split/split.h"

namespace {

constexpr const char* VERSION = "1.02";
constexpr const char* VERSION_DATE = "July 31, 1989";

constexpr const char* USAGE =
    "Usage: dkmsplit [--] [CONFIGURATION [DATABASE [FIRST [SECOND]]]]\n"
    "       dkmsplit --help | -h | --version\n"
    "\n"
    "Divides a diskomat database in two: the disks left unmarked on its screen\n"
    "go to the FIRST output, the marked ones to the SECOND. The input is never\n"
    "changed; each output is a whole database that diskomat loads.\n"
    "\n"
    "  CONFIGURATION  configuration file (default $DKMICNF, else DISKOMAT.CNF in\n"
    "                 the working directory); * keeps the default\n"
    "  DATABASE       the database to divide (default $DKMIDIR, else\n"
    "                 DISKOMAT.DIR); = names it after the configuration file\n"
    "  FIRST, SECOND  the outputs (default 1ST_HALF.DIR and 2ND_HALF.DIR beside\n"
    "                 the database)\n"
    "\n"
    "Each name is asked for again, with the one given as its default.\n"
    "DKMDISP chooses the screen mode: D ANSI output (default), M monochrome,\n"
    "C colour.\n";

constexpr const char* RELEASE1 =
    "This is a release 1 database.  It must be loaded and resaved by\n"
    "any DISKOMAT 2.xx or 3.xx version to convert it to a form which this\n"
    "routine can handle.\nBad version\n";

constexpr const char* CLOSE_ERROR = "\nError closing output file\n";

// What the run said last, repeated on standard output (success) or
// standard error once the terminal is handed back.
const char* lastwords = nullptr;

void sayagain(ExitReason why) {
    if (why == ExitReason::input_ended) {
        std::fputs("Input ended: nothing was written.\n", stderr);
        return;
    }
    if (lastwords == nullptr) return;
    const char* text = lastwords + std::strspn(lastwords, "\n");
    std::fputs(text, why == ExitReason::quit ? stdout : stderr);
}

// Ends the run with `text`, shown here unless the screen has it already.
[[noreturn]] void stop(const char* text, bool shown = false) {
    if (!shown) scrputs(text, To::screen);
    lastwords = text;
    conexit(ExitReason::failed);
}

void banner() {
    std::snprintf(msgbuf, sizeof msgbuf, "\n\nDKMSPLIT - DISKOMAT database splitting utility version %s - %s\n",
                  VERSION, VERSION_DATE);
    scrputs(msgbuf, To::screen);
    scrnewline(To::screen);
    scrputs("Standard version for most MS/PC-DOS machines", To::screen);
    scrnewline(To::screen);
    scrnewline(To::screen);
}

// The name typed, completed from `current`; stops the run on ESC.
HeapText askname(char* current) {
    HeapText typed(getname(FILENAME_ROOM, 1));
    if (!typed && abortflag) stop("*** Command aborted ***\n", true);
    HeapText merged(defname(typed.get(), current, ""));
    if (!merged) stop("Not enough memory\n");
    return merged;
}

void take(char*& name, HeapText given) { takename(name, given.release()); }

// The input whole in the catalogue tables; stops the run when it cannot
// be read.
void readinput(const char* name) {
    if (chkdrive(name) != 0) stop("Can't open file\n");
    std::unique_ptr<host::InFile> file = host::open_in(name);
    if (!file) stop("Can't open file\n");
    HeapText buffer(static_cast<char*>(zalloc(dbf::READBUF_BYTES)));
    if (!buffer) stop("\nNot enough memory for I/O buffers\n");
    dbf::DbIn in(*file, reinterpret_cast<uint8_t*>(buffer.get()), dbf::READBUF_BYTES);
    LoadReport report;
    SplitRead status = splithead(in, report);
    if (status == SplitRead::ok) {
        std::snprintf(msgbuf, sizeof msgbuf, "%d disks, %d subdirectories, %d files\n", report.nv, report.ns,
                      report.nf);
        scrputs(msgbuf, To::screen);
        status = splitbody(in, report);
    }
    switch (status) {
        case SplitRead::ok: return;
        case SplitRead::notdb: stop("Not a DISKOMAT database!\n");
        case SplitRead::release1: stop(RELEASE1);
        case SplitRead::nomemory: stop("Not enough memory\n");
        case SplitRead::readerror: break;
    }
    stop("\nError reading input file\n");
}

// Asks for output n (0 or 1) until it names a file that is neither the
// input nor the other output, and checks that it can be made there.
void askoutput(SplitNames& names, int n) {
    char*& name = names.output[n];
    for (;;) {
        std::snprintf(msgbuf, sizeof msgbuf, "\n\nEnter name for output database number %d\n(default %s): ", n + 1,
                      name);
        scrputs(msgbuf, To::screen);
        HeapText given = askname(name);
        const char* clash = host::same_file(given.get(), names.input)                  ? "the input database"
                            : n == 1 && host::same_file(given.get(), names.output[0]) ? "output database number 1"
                                                                                       : nullptr;
        if (clash == nullptr) {
            take(name, std::move(given));
            break;
        }
        std::snprintf(msgbuf, sizeof msgbuf, "%s is %s, enter another name", given.get(), clash);
        putmsg(msgbuf, 0);
    }
    if (askoverwrite(name) != 0) stop("\nNothing written\n");
    // Made and taken away again: the output takes its name only once it
    // has been written whole.
    if (!host::open_out(name)) stop("Can't open output file\n");
}

enum class Written { ok, cantopen, writeerror, closeerror };

// Both outputs written to their temporary files and flushed, then put in
// place one right after the other: the pair under the names is the old one
// or the new one, never one of each.
Written writeoutputs(const SplitNames& names, const uint16_t* marks) {
    std::unique_ptr<host::OutFile> files[2] = {host::open_out(names.output[0]), host::open_out(names.output[1])};
    if (!files[0] || !files[1]) return Written::cantopen;
    for (uint16_t q = 0; q < 2; ++q) {
        dbf::DbOut out(files[q].get());
        if (!dbwritedisks(out, marks, q)) return Written::writeerror;
    }
    if (host::commit_together(*files[0], *files[1])) return Written::ok;
    scrputs(CLOSE_ERROR, To::screen);
    return Written::closeerror;
}

}  // namespace

void dkmsplit(int argc, char** argv) {
    answerinfo(argc, argv, {"dkmsplit", VERSION, VERSION_DATE, USAGE});
    setstartmode(std::getenv("DKMDISP"));
    conopen();
    setexitnote(sayagain);
    sizewarning();
    banner();
    SplitNames names;
    splitdefaults(names);
    splitargs(argc, argv, names);
    getconf(cnfname);
    // The configuration may ask for more rows than were checked at start.
    sizewarning();

    scrputs("\nName of input database (default ", To::screen);
    scrputs(names.input, To::screen);
    scrputs("), ", To::screen);
    scrputs("ESC to abort", To::screen);
    scrputs(":", To::screen);
    scrnewline(To::screen);
    take(names.input, askname(names.input));
    readinput(names.input);
    askoutput(names, 0);
    askoutput(names, 1);

    std::vector<uint16_t> sortidx(cat.nv), marks(cat.nv);
    if (markdisks(sortidx.data(), marks.data()) == MarkEnd::abort)
        stop("\nAborting, nothing has been written\n");

    scrgoto(0, con.rows - 1, To::screen);
    scrputs("\nWriting...", To::screen);
    conflush();
    switch (writeoutputs(names, marks.data())) {
        case Written::ok: break;
        case Written::cantopen: stop("Can't open output file\n");
        case Written::writeerror: stop("\nError writing output file\n");
        case Written::closeerror: stop(CLOSE_ERROR, true);
    }
    lastwords = "\n** Done **\n";
    scrputs(lastwords, To::screen);
    conexit(ExitReason::quit);
}
