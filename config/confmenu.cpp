// The configuration dialog: start-up (defaults, the file, the catalogue
// tables), the O command's display and questions, the save offer after a
// macro change, and the reading of a named configuration. Whenever the
// limits change, the catalogue tables follow; loading the database that
// goes with the configuration is the program's part.
#include <cstdio>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "core/speclist.h"

namespace {

// Ceiling for the three table limits typed in asklimits: an answer of 20000 is stored as 16379.
constexpr uint16_t LIMIT = 16379;
// Indexed by cfg.datestyle. The four entries match the styles 0 to 3 that askprinting accepts.
const char* const stylenames[4] = {"mm/dd/yy", "dd/mm/yy", "yy/mm/dd", "01-Jan-87"};

// The limits the catalogue tables were last allocated for. files == 0 marks that no tables exist,
// which real limits cannot do because readnumbers and asklimits raise zero to 1.
struct Limits {
    uint16_t files, disks, subdirs;
};

// The values fill Limits in field order: files, disks, subdirs. All three have the same type, so a
// swapped pair would still compile.
Limits currentlimits() { return {cfg.maxfiles, cfg.maxdisks, cfg.maxsubdirs}; }

bool samelimits(const Limits& a, const Limits& b) {
    return a.files == b.files && a.disks == b.disks && a.subdirs == b.subdirs;
}

void number(uint32_t value, int width) { scrlong(static_cast<int32_t>(value), width, To::screen); }

void either(uint16_t flag, const char* yes, const char* no) { scrputs(flag ? yes : no, To::screen); }

// Shows the configuration; returns the default answer for the library
// question.
char showconf() {
    scrputs("Current configuration info:\n", To::screen);
    scrputs("  Disks to be indexed will be read alternately from drive(s) ", To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[0][0]), To::screen);
    scrputs(" and ", To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[1][0]), To::screen);
    scrputs("\n  Limit of ", To::screen);
    number(cfg.maxfiles, 6);
    scrline(" files", To::screen);
    number(cfg.maxsubdirs, 17);
    scrline(" subdirectories", To::screen);
    number(cfg.maxdisks, 17);
    scrline(" disks", To::screen);

    scrputs("  Library information extracted from: ", To::screen);
    // Counts the library types switched on, to pick the default answer: all of them give A, none
    // gives N, a mixture S. questions hands that letter on to asklibraries, so pressing on keeps
    // the present choice.
    int extracted = 0;
    for (int i = 0; i < NLIBTYPES; ++i) {
        if (!cfg.libextract[i]) continue;
        scrfield(4, libtypenames[i], To::screen);
        ++extracted;
    }
    char libdefault = 'S';
    if (extracted == NLIBTYPES) {
        scrputs("(all)", To::screen);
        libdefault = 'A';
    } else if (extracted == 0) {
        scrputs("none", To::screen);
        libdefault = 'N';
    }
    // Left out when no type is extracted, since the flag then has no effect to report. Both texts
    // begin with a line feed to end the list of types; the scrnewline below ends whichever line
    // came last.
    if (extracted != 0)
        either(cfg.libcomments, "\n  Comments will be extracted from library files",
               "\n  Comments will not be extracted from library files");
    scrnewline(To::screen);

    either(cfg.makebak, "  .BAK files will be created if necessary\n", "  .BAK files will not be created\n");
    scrputs("  Printer is ", To::screen);
    number(cfg.prwidth, 0);
    scrputs(" columns wide with ", To::screen);
    number(cfg.pagelines, 0);
    scrputs(" printable lines per page\n", To::screen);
    scrputs("  Allow ", To::screen);
    number(cfg.lmargin, 0);
    scrputs(" columns for left margin\n", To::screen);
    if (con.mode != ScreenMode::dos) {
        scrputs("  Screen I/O uses direct video writes\n", To::screen);
    } else {
        scrputs("  Screen I/O uses DOS calls", To::screen);
        if (con.rawmode) scrputs(" (raw mode)", To::screen);
        scrnewline(To::screen);
    }
    if (cfg.oneline) {
        scrputs("  All information will be printed on one line if possible\n", To::screen);
        if (cfg.truncate) scrputs("  Long lines will be truncated\n", To::screen);
    } else {
        scrputs("  Comments and categories, if printed, will be on separate lines\n", To::screen);
    }

    scrputs("  Information printed for each file:\n", To::screen);
    scrputs("    Name", To::screen);
    // The texts are printed in table order, directly behind "Name", so each brings its own
    // separator. The seconds entry has no comma because it qualifies the time before it.
    const struct {
        uint16_t flag;
        const char* text;
    } printed[] = {
        {cfg.dupflag, ", dup. flag"},   {cfg.prsize, ", size"},
        {cfg.prdate, ", date"},         {cfg.prtime, ", time"},
        {cfg.prsecs, " (with secs)"},   {cfg.prvolume, ", volume"},
        {cfg.prsubdir, ", subdirectory"}, {cfg.prlibname, "\n    library file name"},
        {cfg.prcomment, ", comment"},   {cfg.prcategory, ", category"},
    };
    for (const auto& item : printed)
        if (item.flag) scrputs(item.text, To::screen);
    scrputs("\n  Dates are printed as ", To::screen);
    // The style may come from a file as any word below FFFFh, so an index past the table is shown
    // as style 0 instead of being read out of bounds.
    scrputs(stylenames[cfg.datestyle <= 3 ? cfg.datestyle : 0], To::screen);
    either(cfg.pagepause, "\n  Printing will pause at page breaks\n", "\n  Printing will not pause at page breaks\n");
    either(cfg.expert, "  Menu display off (expert mode)\n", "  Menu display on (non-expert mode)\n");
    either(con.pfibm, "  PF key layout matches IBM PC\n", "  Alternate PF key layout\n");
    scrputs("  Screen colors: Normal text \f Highlights ", To::screen);
    scrattr(Attr::status);
    scrputs(" Status \n", To::screen);
    scrattr(Attr::normal);

    if (cfg.exceptions == nullptr) {
        scrputs("Exception list is empty\n", To::screen);
    } else {
        scrputs("  Exceptions list: ", To::screen);
        int i = 0;
        for (const speclist* e = cfg.exceptions; e != nullptr; e = e->next, ++i) {
            // Four exceptions go on a line. The fifth (i = 4) starts a new one, indented 19 spaces
            // to stand under the first name, as the heading is 19 characters long.
            if (i != 0 && i % 4 == 0) {
                scrnewline(To::screen);
                scrspaces(19, To::screen);
            }
            scrputs(e->name, To::screen);
            scrputs(".", To::screen);
            scrputs(e->ext, To::screen);
            scrputs("  ", To::screen);
        }
        scrnewline(To::screen);
    }
    return libdefault;
}

// The cut to 16 bits turns 65536 into 0. A question that must judge the whole number, like the
// date style in askprinting, calls getnum itself.
uint16_t asknumber(const char* prompt, uint16_t current) {
    scrputs(prompt, To::screen);
    return static_cast<uint16_t>(getnum(current));   // the low 16 bits
}

// The present value is the offered answer, so accepting every offer leaves the settings unchanged.
void askflag(const char* prompt, uint16_t& flag) {
    scrputs(prompt, To::screen);
    flag = static_cast<uint16_t>(yesno(offerof(flag)));
}

// A flag that only means something when `parent` is on: asked then, off
// otherwise.
void askdependent(uint16_t parent, const char* prompt, uint16_t& flag) {
    if (parent)
        askflag(prompt, flag);
    else
        flag = 0;
}

// Only changes the numbers in cfg. The tables keep their old size until fittables compares the
// limits at the end of the dialog, so nothing may rely on the new limits before then.
void asklimits() {
    uint16_t files = asknumber("Enter max number of files", cfg.maxfiles);
    if (files > LIMIT) {
        files = LIMIT;
        scrputs("Limited to ", To::screen);
        number(LIMIT, 0);
        scrnewline(To::screen);
    }
    // A table of no entries could not even hold a disk's root entry (nor
    // one disk).
    cfg.maxfiles = files == 0 ? 1 : files;
    uint16_t subdirs = asknumber("Enter max number of subdirectories (at least 1)", cfg.maxsubdirs);
    // Zero becomes 1 and anything above LIMIT becomes LIMIT, here without the message the file
    // limit gives.
    cfg.maxsubdirs = subdirs == 0 ? 1 : subdirs > LIMIT ? LIMIT : subdirs;
    uint16_t disks = asknumber("Enter max number of disks", cfg.maxdisks);
    cfg.maxdisks = disks == 0 ? 1 : disks > LIMIT ? LIMIT : disks;
}

// Asks until the answer is A, N or S. A and N set every type's flag to 1 or 0 at once; S asks for
// each type in turn, offering its present flag.
void asklibraries(char libdefault) {
    char answer = libdefault;
    for (;;) {
        scrputs("Extract info from library files?  All, Selected, None: ", To::screen);
        answer = static_cast<char>(askkey(static_cast<uint8_t>(answer)));
        if (answer == 'A' || answer == 'N') {
            for (uint16_t& flag : cfg.libextract) flag = answer == 'A';
            break;
        }
        if (answer == 'S') {
            for (int i = 0; i < NLIBTYPES; ++i) {
                scrputs("Extract from ", To::screen);
                scrputs(libtypenames[i], To::screen);
                scrputs(": ", To::screen);
                cfg.libextract[i] = static_cast<uint16_t>(yesno(offerof(cfg.libextract[i])));
            }
            break;
        }
    }
    // With no type selected the comments question is skipped and cfg.libcomments keeps its value,
    // unlike askdependent, which would clear it.
    bool any = false;
    for (uint16_t flag : cfg.libextract) any = any || flag;
    if (any) askflag("Extract comments from library file? ", cfg.libcomments);
}

void askprinting() {
    cfg.prwidth = asknumber("Enter printer width (columns)", cfg.prwidth);
    cfg.pagelines = asknumber("Enter (printable) lines per page on printer", cfg.pagelines);
    cfg.lmargin = asknumber("Enter number of spaces for left margin", cfg.lmargin);
    askflag("Print all info on the same line if possible? ", cfg.oneline);
    askdependent(cfg.oneline, "Truncate long lines? ", cfg.truncate);
    askflag("Pause at end of page? ", cfg.pagepause);
    askflag("Flag duplicate file names? ", cfg.dupflag);
    askflag("Print file sizes? ", cfg.prsize);
    askflag("Print file update dates? ", cfg.prdate);
    // These two calls form a chain: no to dates clears prtime, and the cleared prtime makes the
    // next call clear prsecs, both without a question.
    askdependent(cfg.prdate, "Include time? ", cfg.prtime);
    askdependent(cfg.prtime, "Include seconds? ", cfg.prsecs);
    askflag("Print volume name? ", cfg.prvolume);
    askflag("Print subdirectory names? ", cfg.prsubdir);
    askflag("Print library name for members of library file? ", cfg.prlibname);
    askflag("Print comments? ", cfg.prcomment);
    askflag("Print categories? ", cfg.prcategory);
    for (;;) {
        for (int i = 0; i < 4; ++i) {
            static const char* const lead[4] = {"Date style, 0=", ", 1=", ", 2=", ", 3="};
            scrputs(lead[i], To::screen);
            scrputs(stylenames[i], To::screen);
        }
        // Tested as a 32-bit number before it is narrowed. Through asknumber, 65536 would arrive
        // as 0 and pass for a valid style.
        int32_t style = getnum(cfg.datestyle);
        if (style >= 0 && style <= 3) {
            cfg.datestyle = static_cast<uint16_t>(style);
            break;
        }
    }
    // Must follow a change of cfg.datestyle; readnumbers makes the same call after taking the
    // style from a file.
    setdatestyle();
}

void askscreen() {
    // The mode in force is the offered key; whatever is neither DOS nor monochrome counts as
    // colour.
    const uint8_t active = con.mode == ScreenMode::dos ? 'D' : con.mode == ScreenMode::mono ? 'M' : 'C';
    uint8_t answer;
    do {
        scrputs("Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: ", To::screen);
        answer = askkey(active);
    } while (answer != 'D' && answer != 'M' && answer != 'C');
    if (answer == 'D') {
        // The mode is switched first, so the cursor move and the raw mode question already run in
        // the new mode.
        con.mode = ScreenMode::dos;
        scrgoto(0, con.rows - 1, To::screen);
        scrputs("Want raw mode (faster screen I/O)? ", To::screen);
        if (yesno(offerof(con.rawmode))) {
            // The setting is changed before the call here and after it in the other branch,
            // because conraw depends on it.
            con.rawmode = 1;
            conraw(RawMode::raw);
        } else {
            // Back to cooked while the setting still says raw, or conraw
            // would leave the device as it is.
            conraw(RawMode::cooked);
            con.rawmode = 0;
        }
    } else if (answer == 'M') {
        con.snow = 0;
        con.segment = 0xB000;
        // Moves the output position to the start of the last row, at 160 per row: with 25 rows, 24
        // * 160 = 3840.
        con.pos = static_cast<uint16_t>((con.rows - 1) * 160);
        con.mode = ScreenMode::mono;
    } else {
        con.segment = 0xB800;
        con.pos = static_cast<uint16_t>((con.rows - 1) * 160);
        con.mode = ScreenMode::colour;
        scrscroll(0);
        // Asked for the colour adapter only; the monochrome branch turns the flag off itself.
        askflag("Do you suffer from snow and flicker: ", con.snow);
    }
}

void questions(char libdefault) {
    getdrives();
    asklimits();
    asklibraries(libdefault);
    askflag("Do you want to create .BAK files? ", cfg.makebak);
    askprinting();
    askflag("Start in expert mode (menu display off)? ", cfg.expert);
    askflag("PF key layout matching IBM PC? ", con.pfibm);
    scrputs("Do you want to change the exception list? ", To::screen);
    if (yesno(Offer::no)) {
        scrputs("Enter new exception list (one per line)\n", To::screen);
        // The old list is released before the new one is typed: the answer replaces the exceptions
        // and does not add to them.
        freespecs(&cfg.exceptions);
        cfg.exceptions = GET_LIST();
    }
    // Comes before the colour dialog, which depends on con.mode: it asks about colour unless the
    // mode is monochrome, and offers the border row in colour mode only.
    askscreen();
    scrputs("Do you want to change the screen colors? ", To::screen);
    if (yesno(Offer::no)) colordlg();
}

// Brings the catalogue tables in line with the limits. False when they
// could not be allocated and the user wants to try smaller limits.
bool fittables(ConfMode mode, Limits& remembered) {
    bool changed = !samelimits(currentlimits(), remembered);
    // New limits mean new, empty tables, so the user must agree to lose a loaded database. A
    // reload does not ask, as another database is about to take its place.
    if (changed && cat.nv > 0 && mode != ConfMode::reload) {
        putmsg("Size limits cannot be changed with a database in core.\nDo you want to erase data in core? ",
               MSG_QUIET + MSG_NOWAIT);
        if (!yesno(Offer::no)) {
            // Refusing puts back only the three limits; the other answers given in the dialog stay
            // in force.
            changed = false;
            cfg.maxfiles = remembered.files;
            cfg.maxdisks = remembered.disks;
            cfg.maxsubdirs = remembered.subdirs;
        }
    }
    if (!changed) return true;
    // With files at 0 there is nothing to free: confmenu has already done so at start-up, or an
    // earlier try here failed to allocate.
    if (remembered.files > 0) freetabs();
    // The argument order is files, subdirs, disks, not the field order of Limits.
    if (alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) {
        initroot();
        return true;
    }
    // Nothing is allocated now, so the next try allocates whatever the
    // limits then are.
    remembered.files = 0;
    putmsg("Not enough memory.  Try again with smaller limits, ", MSG_NOLF + MSG_NOWAIT);
    putmsg("ESC to abort", MSG_NOWAIT);
    putmsg(" (back to DOS), any other key to continue: ", MSG_NOLF + MSG_NOWAIT);
    scrcursor(To::screen);
    // ESC leaves the program through conexit. After any other key the false result sends confmenu
    // back to the display, where smaller limits can be entered.
    if ((getkey() & 0xFF) == KEY_ESC) conexit(ExitReason::nomemory);
    return false;
}

// The end of the dialog; true when the database is to be loaded now.
bool finalaction(ConfMode mode) {
    if (mode == ConfMode::startup) return true;
    if (mode == ConfMode::reload) {
        // The database named after the configuration, loaded without asking.
        takename(cat.dbname, mergespec(".DIR", cnfname));
        cat.namegiven = true;
        // The data in core is about to be replaced, so its changes no longer count as unsaved.
        cat.unsaved = false;
        return true;
    }
    scrputs("\nDo you want to save configuration info? ", To::screen);
    if (yesno(Offer::no)) {
        // ESC at the name question sets abortflag and nothing is written. Otherwise cnfname holds
        // the chosen name, which stays the current one after the save.
        confname();
        if (!abortflag) putconf(cnfname);
    }
    cat.namegiven = false;
    return false;
}

}  // namespace

// Runs as a small state machine. DISPLAY repeats until the user wants no more changes, ENDSTEP
// fits the tables to the limits and goes back to DISPLAY if that fails, and FINAL offers to save
// or reports that the database is to be loaded.
bool confmenu(ConfMode mode) {
    // Taken before a file or an answer can change cfg, so it describes the tables as they are
    // allocated now.
    Limits remembered = currentlimits();
    enum { DISPLAY, ENDSTEP, FINAL } step = DISPLAY;
    switch (mode) {
    case ConfMode::startup:
        // Nothing is allocated yet: the end step always allocates.
        freetabs();
        // Limits in force are at least 1, so they can never equal these zeros and fittables has to
        // allocate.
        remembered = {0, 0, 0};
        cat.dbnamed = false;
        // Must come before getconf: a file that is missing or breaks off leaves the remaining
        // settings as they were, and they need usable values.
        confdefaults();
        [[fallthrough]];
    case ConfMode::reload:
        if (getconf(cnfname) == 0) {
            step = ENDSTEP;
        } else {
            cat.namegiven = false;
            step = DISPLAY;
        }
        break;
    case ConfMode::options:
        step = DISPLAY;
        break;
    // A macro change does not touch the limits, so the table step is skipped and only the save
    // question remains.
    case ConfMode::macrosave:
        step = FINAL;
        break;
    }
    for (;;) {
        if (step == DISPLAY) {
            // After a failed getconf the mode is still startup or reload, and the screen is not
            // cleared, so its message stays readable.
            if (mode == ConfMode::options) scrclear(To::screen); else scrnewline(To::screen);
            // From here on a start-up or reload counts as the O command: it ends with the save
            // question and returns false, so the database is not loaded.
            mode = ConfMode::options;
            char libdefault = showconf();
            scrputs("\nDo you want to make any changes or read in a configuration file? ", To::screen);
            if (!yesno(Offer::no)) {
                step = ENDSTEP;
                continue;
            }
            scrputs("\nRead a configuration file? ", To::screen);
            if (yesno(Offer::no)) {
                confname();
                // The result is not needed: a file that fails part way may still have changed
                // settings, and the loop shows whatever is now in force.
                if (!abortflag) getconf(cnfname);
            } else {
                scrclear(To::screen);
                questions(libdefault);
            }
            scrclear(To::screen);
            continue;
        }
        if (step == ENDSTEP) {
            if (!fittables(mode, remembered)) {
                mode = ConfMode::options;
                step = DISPLAY;
                continue;
            }
            step = FINAL;
        }
        return finalaction(mode);
    }
}

char* confname() {
    scrputs("Enter configuration file name (default is ", To::screen);
    scrputs(cnfname ? cnfname : "", To::screen);
    scrputs("):\n", To::screen);
    HeapText typed(getname(FILENAME_ROOM, 1));
    // No text means either ESC, reported as null, or an empty answer, which keeps the present
    // name; abortflag tells them apart.
    if (!typed) return abortflag ? nullptr : cnfname;
    // The typed name is completed from the old cnfname before takename puts the result in its
    // place.
    takename(cnfname, defname(typed.get(), cnfname, ""));
    return cnfname;
}
