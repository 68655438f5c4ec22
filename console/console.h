// The console layer: every character either program shows, and every key it
// reads, passes through here. Screen output in three modes (0: ANSI stream,
// 1: monochrome cells, 2: colour cells), the highlight markup (form feed on,
// tab off, in scrputs/scrline), the three attributes, putmsg, keys, the line
// editor, the pager and the standard prompts, and the keyboard macros.
//
// Routines that take a `To` write to the console (To::screen) or to the
// report's writer, con.report (To::report): the console writes no report
// itself, whoever opened the report sets the writer.
//
// The terminal itself lives in host/; this layer talks to it only through
// the console back end of host/terminal.h.
#pragma once

#include <string_view>

#include <cstdint>
#include <functional>
#include <cstdio>

#include "host/heap.h"

namespace host {
class InFile;
}

// MSG_NAME: the text came from a disk or a file and is shown as scrname
// shows it.
enum : int { MSG_BOTTOM = 1, MSG_QUIET = 2, MSG_NOWAIT = 4, MSG_NOLF = 8, MSG_NAME = 16 };

// Key codes: an ordinary key is its character (1..255); an extended key is
// its scan code * 256.
enum : uint16_t {
    KEY_ENTER = 13, KEY_ESC = 27, KEY_BACKSPACE = 8,
    KEY_PF1 = 0x3B00, KEY_PF10 = 0x4400,
    KEY_SHIFT_PF1 = 0x5400, KEY_ALT_PF1 = 0x6800,
    KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100,
    KEY_INS = 0x5200, KEY_DEL = 0x5300,
    KEY_CTRL_LEFT = 0x7300, KEY_CTRL_RIGHT = 0x7400, KEY_CTRL_END = 0x7500,
};

// The code of a control key: ctrlkey('A') is ^A.
constexpr uint8_t ctrlkey(char letter) { return static_cast<uint8_t>(letter - '@'); }

// How the screen is written, numbered as the configuration file stores it:
// through the DOS calls (ANSI text), or straight into the cells of a
// monochrome or a colour adapter.
enum class ScreenMode : uint16_t { dos = 0, mono = 1, colour = 2 };

// Console state, one instance `con`, for the run.
struct ConsoleState {
    ScreenMode mode = ScreenMode::dos;        // the active screen mode
    uint16_t segment = 0;         // video segment of the active mode (B000h/B800h)
    ScreenMode startmode = ScreenMode::dos;   // chosen from the environment at start
    uint16_t startsegment = 0;
    uint16_t rows = 25;
    uint16_t columns = 80;        // report width; cell arithmetic always uses 80
    uint16_t pos = 0;             // byte offset into the cell array (row*160+col*2)
    uint8_t attr = 0x07;          // current attribute
    uint8_t normal = 0x07, highlight = 0x0F, status = 0x70;
    uint16_t blank = 0x0720;      // blank cell: attribute*256 + 20h
    uint16_t snow = 0;            // avoid snow (colour adapter)
    uint8_t displayoff = 0x01;
    uint8_t displayon = 0x2D;
    uint16_t colour = 0;          // colour setting
    uint16_t rawmode = 0;         // raw-mode setting
    uint16_t pfibm = 1;           // PF key layout matches IBM PC
    // Where text for the report goes (To::report); null: standard output,
    // the terminal's.
    std::function<void(std::string_view text)> report;
    uint8_t saveddevice = 0;      // device byte found before the first raw/cooked change
    uint16_t devicesaved = 0;
    uint16_t menuonscreen = 0;
    uint16_t msgarea = 0;
    // Puts back what the running key wait shows when the DOS-calls screen
    // was lost under it (the terminal changed size); set by the wait's
    // owner. Without one the next output starts on a fresh line at the
    // bottom, as a terminal program's would.
    void (*redraw)() = nullptr;
    // Colour table: kind[4], foreground[4], background[4]; rows normal,
    // highlight, status, border.
    uint16_t colortab[12] = {0, 1, 0, 0, 7, 7, 0, 0, 0, 0, 7, 0};
    // Last values written to the colour adapter's registers (kept for tests;
    // a terminal has no such registers).
    uint8_t reg_modectl = 0, reg_colorsel = 0;
    uint16_t reg_cursor = 0;      // last cursor-location register value
};
extern ConsoleState con;

// Program-wide flags and scratch space shared by every subsystem.
extern volatile uint16_t brkflag;   // set by Ctrl-Break/SIGINT and Ctrl-C at a wait
extern uint16_t abortflag;          // the last getname ended with ESC (or no memory)
extern char msgbuf[512];            // messages are formatted here before putmsg
extern uint16_t screenlines;        // the plain pager's line counter

// Where a piece of output goes.
enum class To : uint8_t { report, screen };

// Screen output.
void scrclear(To to);
void screol(To to);
void scrclrlines(int first, int last);
void scrcursor(To to);
void scrcga(uint8_t modectl, uint8_t colorsel);
void scrscroll(uint16_t n);
void scrspaces(int16_t n, To to);
void scrputc(uint8_t c, To to);
void scrputs(const char* text, To to);
void scrline(const char* text, To to);
// Text that came from a disk, an archive or a file (a label, a file or
// member name, a path): on the screen every byte shows its code-page-437
// glyph in every mode, control bytes included, and nothing in it is taken
// as markup or a line end; the report stream gets the bytes as they are.
void scrname(const char* text, To to);
void scrputhl(const char* text);
void scrfield(int16_t width, const char* text, To to);
// A text written as a field just its length (up to a NUL in it): what
// scrfield(text.size(), ...) writes, without finding the length again.
void scrtext(std::string_view text, To to);
void scrfieldhl(int16_t width, const char* text);
void scrnewline(To to);
void scrcr();
void scrgoto(int column, int row, To to);
void scrbeep();
int scrlong(int32_t value, int width, To to);
int scrint(int16_t value, int width, To to);
// The three attributes text is written in.
enum class Attr { normal, highlight, status };
void scrattr(Attr which);
void scrcolors(int announce);
uint8_t attrbyte(int row);
int putmsg(const char* text, int options);
// The console device's mode: cooked, raw (when the raw-mode setting is on),
// or back to what it was before the first change.
enum class RawMode { cooked, raw, restore };
void conraw(RawMode how);
void conrestore();
// What --help and --version print for a program.
struct ProgramInfo {
    const char* name;
    const char* version;
    const char* date;
    const char* usage;
};
// The options before the names: --help (-h) or --version prints the usage
// text or the version on standard output and ends the run (status 0, or 1
// when standard output failed); any other argument that begins with "-"
// (but "-" itself) prints the usage text on standard error and ends it with
// status 2. "--" ends the options and is taken out of argv.
void answerinfo(int& argc, char** argv, const ProgramInfo& info);

// Why the program ends; the value is its exit status.
// `failed`: the splitter stopped on an error or was aborted.
enum class ExitReason : int { quit = 0, nomemory = 1, failed = 1, input_ended = 3 };
// What the program says on standard error as it ends (whether unsaved data
// was lost); set once at start.
void setexitnote(void (*note)(ExitReason why));
// The one way out: the terminal handed back cleared, the program's note,
// then the exit status of `why`.
[[noreturn]] void conexit(ExitReason why);
// The screen mode of the start, from the value of DKMDISP (null when it is
// not set): C colour cells, M monochrome cells, anything else the ANSI
// stream.
void setstartmode(const char* display);
// Takes over the terminal at start (before the first output) and makes
// SIGINT set the break flag.
void conopen();
// Everything written so far reaches the terminal now (before a pause that
// reads no key).
void conflush();

// Keys.
// When the terminal is smaller than the screen, says so and waits for a
// key, then clears the screen; once in a run. For the start, before the
// first screen (and again once the configuration has set the screen size).
void sizewarning();
uint16_t getkey();
uint8_t askkey(uint8_t dflt);
// The answer RETURN gives to a Y/N question: yes, no, or none (RETURN is
// then no answer).
enum class Offer { no, yes, none };
// A settings flag as the answer it offers: 1 yes, 0 no, any other value (a
// damaged file) none.
inline Offer offerof(unsigned flag) { return flag == 1 ? Offer::yes : flag == 0 ? Offer::no : Offer::none; }
// Asks until Y or N is typed (RETURN types the offer); true for Y.
bool yesno(Offer dflt);
// True when a key is waiting (never blocks). A pending Ctrl-C found here is
// taken and sets brkflag, as the DOS keyboard-status call does.
bool keywaiting();

// Line input.
// The room for a file name that is kept in memory only (the database, the
// configuration, a report file, a directory to list): a host path as long
// as Linux takes one, so that no name is cut short.
constexpr uint16_t FILENAME_ROOM = 4096;
char* getname(uint16_t maxlen, int upcase);   // heap text or null; free with dkmfree
int32_t getnum(int32_t dflt);
int blankchk(const char* name);
char* getfline(char* buffer, int size, FILE* stream);
// The same over a file opened through the drive map (a file on a drive);
// `length` is the number of characters stored, since a binary file's line
// may hold a NUL.
char* getfline(char* buffer, int size, host::InFile& in, int& length);
int putfline(const char* text, FILE* stream);

// Keyboard macros: 26 texts of at most 22 characters, preset from the
// start (MacroMode::preset presets them again).
extern char* macros[26];
constexpr char MACROKEY[] = "Alt";   // the macro shift key, as the screen names it
// preset: the four preset macros; edit: the macro editor, which calls
// `changed` (the configuration's save question) when a macro was changed;
// table: the macro table under the comment editor's help.
enum class MacroMode { preset, edit, table };
void kbmacros(MacroMode mode, void (*changed)() = nullptr);
void macroshow();
// The four preset macros, every other one empty.
void macropreset();
// Letter number 1..26 for the scan code of an Alt+letter key, 0 otherwise.
int altletter(uint8_t scancode);

// Pager and standard prompts.
void readyprinter();
void morepause();
void anykeymenu();
void what(int options);
// Pager rule of plain screen listings: call before writing each line.
void pagerline();
