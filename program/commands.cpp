// The main menu: the menu text, the prompt, the command table with each
// command's precondition and what the screen does afterwards, and the small
// commands that belong to the main program itself (D, X, Q, ^Q, S, ^G).
#include "program/commands.h"

#include <cstdio>
#include <cstdlib>

#include "comments/comments.h"
#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "program/maintcmds.h"
#include "program/program.h"
#include "dbfile/dbfile.h"
#include "disks/disks.h"
#include "host/shell.h"
#include "host/terminal.h"
#include "reports/reports.h"
#include "reports/vollist.h"

namespace {

// PROMPT is 54 characters long: 13 for "Enter option ", 39 for twenty letters and their commas, 2
// for ": ". This is therefore the column just after it, where showprompt puts the cursor when the
// prompt text is already on the screen. A letter added to PROMPT adds two here.
constexpr int MENU_PROMPT_COLUMN = 54;
constexpr const char* PROMPT = "Enter option A,B,C,D,E,F,G,I,L,N,O,P,Q,R,S,U,V,W,X,Z: ";

// What a command needs in the catalogue; W refuses with the files message.
enum class Need { nothing, disks, disks_for_write, files };
// What mainloop does with the menu once the command returns: in_place keeps it, fresh_menu has it
// drawn again before the next key, and fresh_if_dos does so just when con.mode is ScreenMode::dos.
enum class After { in_place, fresh_menu, fresh_if_dos };

struct Command {
    uint8_t key;
    Need need;
    // The report commands are handed what they keep from one to the next.
    void (*run)(ReportChoices& choices);
    After after;
};

// The flag alone is not enough: with no disks in the catalogue there is nothing to lose, so a
// catalogue emptied by removals can be left without a warning.
bool unsaved_data() { return cat.unsaved && cat.nv != 0; }

// The layout is shared with drivescmd, which overwrites the drive letters in place at column 34 of
// row 7 and column 35 of row 8. The \f and \t marks take up no column in that count. Text moved in
// front of the letters, or a line added above them, needs the same change there.
void showmenu() {
    scrputs(
        "Options: A - \fA\tdd disks (\f^A\t add dummy entries) O - change c\fO\tnfiguration info\n"
        "         B - list files not \fB\tacked up         P - \fP\trint (and sort)\n"
        "         C - add or modify \fC\tomments for files Q - \fQ\tuit (\f^Q\t quick)\n"
        "         D - \fD\tisplay statistics (\f^D\t - DIR)    R - \fR\temove disks (\f^R\t remove all)\n"
        "         E - change k\fE\tyboard macros           S - push to DO\fS\t\n"
        "         F - \fF\tind a file (\f^F\t quick find)      U - d\fU\tplicate files (\f^U\t - Unique)\n"
        "         G - \fG\tet database (\f^G\t and CNF file)   V - List \fV\tolumes (\f^V\t quick)\n"
        "         I - \fI\tndexing drives (now ",
        To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[0][0]), To::screen);
    scrputs(", ", To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[1][0]), To::screen);
    scrputs(")       W - \fW\trite database to disk\n         L - \fL\tabel a disk on drive ", To::screen);
    scrputc(static_cast<uint8_t>(idrive.root[0][0]), To::screen);
    scrputs("          X - toggle e\fX\tpert mode\n"
            "         N - re\fN\tame a disk (\f^N\t mixed case)    Z - \fZ\tippy text search\n",
            To::screen);
}

// With unsaved data the offered answer turns from yes to no. A refusal simply returns, and
// mainloop asks for the next command.
void quitcmd() {
    Offer answer = Offer::yes;
    if (unsaved_data()) {
        putmsg("Warning: in-memory data has not been saved to disk\n", MSG_NOWAIT);
        answer = Offer::no;
    }
    putmsg("\nReturn to DOS (Y/N)? ", MSG_QUIET | MSG_NOWAIT);
    if (yesno(answer)) leave();
}

void quickquitcmd() {
    if (unsaved_data()) {
        quitcmd();
        // quitcmd comes back when the user declines; without this return the program would then
        // leave anyway.
        return;
    }
    leave();
}

void shellcmd() {
    conrestore();
    // Whatever the shell writes replaces the menu, so the next showprompt has to clear the screen
    // and draw everything.
    con.menuonscreen = 0;
    scrputs("Loading secondary copy of COMMAND.COM, type EXIT to return to DISKOMAT\n", To::screen);
    // The line above took the terminal back; the shell gets it as the user
    // had it, and the next output or key wait takes it over again.
    conflush();
    host::console().release();
    bool ran = host::run_shell();
    if (!ran) putmsg("Unable to load COMMAND.COM", MSG_BOTTOM | MSG_QUIET);
    // Reached whether or not the shell ran, since the menu needs raw keys again in both cases.
    conraw(RawMode::raw);
}

void configandloadcmd() {
    if (unsaved_data()) {
        putmsg("\nDatabase has not been saved, reading will destroy the in-memory data.\n"
               "Do you want to do this (Y/N)? ",
               MSG_NOWAIT);
        if (!yesno(Offer::no)) return;
    }
    // confname takes the answer into cnfname itself; null means ESC.
    if (confname() == nullptr) return;
    configure(ConfMode::reload);
}

// The switch also moves the prompt between row 11 and row 0, so the table asks for a fresh menu
// after it.
void expertcmd() { cfg.expert = cfg.expert ? 0 : 1; }

// E: the macro editor, which saves through the configuration dialog.
void macroscmd() { kbmacros(MacroMode::edit, [] { confmenu(ConfMode::macrosave); }); }

// B, U and ^U leave directory markers out; the other reports list them
// with the files.
template <ReportMode mode>
void report(ReportChoices& choices) {
    // Set on each run, to false as well as true, because choices outlives the command: after B, a
    // value left at true would make F leave the markers out.
    choices.selection.nomarkers =
        mode == ReportMode::backups || mode == ReportMode::duplicates || mode == ReportMode::unique;
    listfiles(choices, mode);
}

void commentcmd(ReportChoices& choices) {
    choices.selection.nomarkers = false;
    addcom(choices);
}

// A command that keeps nothing between commands.
template <void (*command)()>
void plain(ReportChoices&) {
    command();
}

// Keys are matched exactly, so a letter and its control key are separate entries, and the first
// match wins if a key is listed twice. A new command also needs its text in showmenu and its
// letter in PROMPT.
const Command commands[] = {
    {'A', Need::nothing, [](ReportChoices&) { diskadd(AddMode::disks); }, After::fresh_if_dos},
    {ctrlkey('A'), Need::nothing, [](ReportChoices&) { diskadd(AddMode::dummy); }, After::fresh_if_dos},
    {'B', Need::files, report<ReportMode::backups>, After::fresh_menu},
    {'C', Need::files, commentcmd, After::fresh_menu},
    {'D', Need::nothing, plain<statistics>, After::in_place},
    {ctrlkey('D'), Need::nothing, plain<dircmd>, After::fresh_menu},
    {'E', Need::nothing, plain<macroscmd>, After::fresh_menu},
    {'F', Need::files, report<ReportMode::find>, After::fresh_menu},
    {ctrlkey('F'), Need::files, report<ReportMode::quickfind>, After::fresh_menu},
    {'G', Need::nothing, plain<getdkm>, After::in_place},
    {ctrlkey('G'), Need::nothing, plain<configandloadcmd>, After::in_place},
    {'I', Need::nothing, plain<drivescmd>, After::in_place},
    {'L', Need::nothing, plain<labelcmd>, After::in_place},
    {'N', Need::disks, [](ReportChoices&) { renamecmd(NameCase::upper); }, After::in_place},
    {ctrlkey('N'), Need::disks, [](ReportChoices&) { renamecmd(NameCase::mixed); }, After::in_place},
    {'O', Need::nothing, [](ReportChoices&) { confmenu(ConfMode::options); }, After::fresh_menu},
    {'P', Need::files, report<ReportMode::print>, After::fresh_menu},
    {'Q', Need::nothing, plain<quitcmd>, After::in_place},
    {ctrlkey('Q'), Need::nothing, plain<quickquitcmd>, After::in_place},
    {'R', Need::disks, plain<removecmd>, After::fresh_if_dos},
    {ctrlkey('R'), Need::disks, plain<clearcmd>, After::in_place},
    {'S', Need::nothing, plain<shellcmd>, After::fresh_menu},
    {'U', Need::files, report<ReportMode::duplicates>, After::fresh_menu},
    {ctrlkey('U'), Need::files, report<ReportMode::unique>, After::fresh_menu},
    {'V', Need::disks, [](ReportChoices&) { vollist(0); }, After::fresh_menu},
    {ctrlkey('V'), Need::disks, [](ReportChoices&) { vollist(1); }, After::fresh_menu},
    {'W', Need::disks_for_write, plain<putdkm>, After::in_place},
    {'X', Need::nothing, plain<expertcmd>, After::fresh_menu},
    {'Z', Need::files, report<ReportMode::zippy>, After::fresh_menu},
};

const Command* findcommand(uint8_t key) {
    for (const Command& c : commands)
        if (c.key == key) return &c;
    return nullptr;
}

// Disks and files are counted separately: a catalogue of one empty disk passes for R and V but is
// refused for F and P. W tests the disks too, whatever its message says, so such a catalogue can
// still be written.
bool precondition_met(Need need) {
    const char* refusal = nullptr;
    switch (need) {
        case Need::nothing: return true;
        case Need::disks: if (cat.nv == 0) refusal = "No disks in database"; break;
        case Need::disks_for_write: if (cat.nv == 0) refusal = "No files in database"; break;
        case Need::files: if (cat.nf == 0) refusal = "No files in database"; break;
    }
    if (refusal == nullptr) return true;
    putmsg(refusal, MSG_NOWAIT);
    return false;
}

// The menu fills rows 0 to 9; in expert mode there is none.
int promptrow() { return cfg.expert ? 0 : 11; }

// Works in two ways: with the menu gone it clears the screen and writes menu and prompt, otherwise
// it just moves the cursor back behind the prompt. In expert mode menuonscreen stands for the
// prompt line alone.
void showprompt(int row) {
    if (!con.menuonscreen) {
        scrclear(To::screen);
        if (!cfg.expert) showmenu();
    }
    // Comes before the cursor is placed, so that the prompt position holds whatever the message
    // did to it.
    if (memleft() < 4096) {
        std::snprintf(msgbuf, sizeof msgbuf, "Warning, only %ld bytes of memory left", static_cast<long>(memleft()));
        putmsg(msgbuf, MSG_BOTTOM | MSG_QUIET | MSG_NOWAIT);
    }
    if (con.menuonscreen) {
        scrgoto(MENU_PROMPT_COLUMN, row, To::screen);
    } else {
        scrgoto(0, row, To::screen);
        scrputs(PROMPT, To::screen);
        con.menuonscreen = 1;
    }
    scrspaces(2, To::screen);
    scrspaces(-2, To::screen);
}

}  // namespace

void statistics() {
    // The name stands last, so one too long for msgbuf loses its own end and none of the figures.
    // A catalogue without a name shows an empty one.
    std::snprintf(msgbuf, sizeof msgbuf,
                  "\n%10d  files          (%d max)\n%10d  subdirectories (%d max)\n%10d  disks          (%d max)\n"
                  "%10ld  bytes of (contiguous) memory remaining.\n\nCurrent database name: %s",
                  cat.nf, cfg.maxfiles, cat.ns, cfg.maxsubdirs, cat.nv, cfg.maxdisks, static_cast<long>(memleft()),
                  cat.dbname ? cat.dbname : "");
    scrputs(msgbuf, To::screen);
}

void leave() { conexit(ExitReason::quit); }

void exitnote(ExitReason why) {
    // Other endings say nothing here; Q and ^Q have already asked about unsaved data.
    if (why != ExitReason::input_ended) return;
    if (unsaved_data())
        std::fputs("Input ended: the unsaved changes to the catalogue were discarded.\n", stderr);
    else
        std::fputs("Input ended: nothing unsaved was lost.\n", stderr);
}

// The loop has no exit of its own: quitting goes through leave, which does not return.
void mainloop() {
    ReportChoices choices;   // the selection options and sort keys, kept between commands
    for (;;) {
        int row = promptrow();
        showprompt(row);
        // A screen lost while the prompt waits comes back whole at once.
        con.redraw = [] { showprompt(promptrow()); };
        uint8_t key = askkey(0xFF);
        // Taken away before the command runs, so that a redraw cannot put the menu over the
        // command's own screen.
        con.redraw = nullptr;
        // A break raised while the prompt waited must not carry over into the command about to
        // run.
        brkflag = 0;
        // Wipes the previous command's output below the prompt: rows 12 to 24 on a 25-row screen
        // with the menu, rows 1 to 24 in expert mode. A zero in msgarea spares that output for one
        // key, as the next line sets it again.
        if (con.msgarea) scrclrlines(row + 1, con.rows - 1);
        con.msgarea = 1;
        const Command* command = findcommand(key);
        if (command == nullptr) {
            what(MSG_NOWAIT);
            continue;
        }
        // A refused command skips the redraw step too, so the menu stays and the refusal can be
        // read.
        if (!precondition_met(command->need)) continue;
        command->run(choices);
        if (command->after == After::fresh_menu || (command->after == After::fresh_if_dos && con.mode == ScreenMode::dos))
            con.menuonscreen = 0;
    }
}
