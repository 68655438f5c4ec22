// Selection, sorting and the file reports: the user's selection options and
// the selection list they produce, the sort keys and the index quicksort,
// the report destination and its state, the listing layout, and the report
// command behind F, ^F, Z, P, B, U and ^U. The volume listing (V, ^V) is
// in vollist.h.
//
// It uses the console, the catalogue, the settings, the drive check and
// name splitting of disks/, the program's start time and database name for
// page headers, and host/ for report files and the printer.
//
// The selection list is the catalogue's index array (cat.sel): file-table
// indices, in file-table order after a selection, reordered by a sort. A
// listing marks the element that starts each screen page with the top bit
// (PAGEMARK); every reader masks it off.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "host/files.h"
#include "reports/qsortidx.h"
#include "core/speclist.h"

// The seven reports of the main menu, numbered as their listings know them.
enum class ReportMode : uint16_t { find, quickfind, zippy, print, backups, duplicates, unique };

constexpr uint16_t PAGEMARK = 0x8000;
inline uint16_t selindex(uint16_t element) { return element & static_cast<uint16_t>(~PAGEMARK); }

// ---- selection ------------------------------------------------------------

constexpr int MAXOPTIONS = 18;
constexpr int MINOPTION = -5, MAXOPTION = 11;

// One universal search string: "*" and the text typed.
struct searchstr {
    char* text;
    searchstr* next;
};

struct SelectionState {
    // The option list, kept from one command to the next; {0} stands for
    // all files.
    int16_t options[MAXOPTIONS] = {1};
    uint16_t noptions = 1;
    // Directory markers are left out (set for B, U and ^U).
    bool nomarkers = false;
    // The backup report's disk: option 2 applies only to its files.
    bool backupcheck = false;
    uint16_t checkdisk = 0;
    // Entries of the selection list (cat.sel).
    uint16_t nsel = 0;
};

// Whether a dialogue asks for its list or takes the one kept from before.
enum class ListChoice { ask, reuse };
// Asks for the options or takes the current list of `sel`, asks for each
// option's value and selects. 0: at least one file selected; 1: the command
// ends (ESC, an unusable list, or nothing matched).
int selectfiles(SelectionState& sel, ListChoice options);
// 1 when `text` matches `pattern` (upper case); 0, also when either is null.
int wildmatch(const char* pattern, const char* text);
// True when `pattern` matches the entry's name, extension, comment or
// category: the test of a universal search string (option 11, Z).
bool textmatches(const char* pattern, const filerec& f);
// Reads universal search strings ("Search string: " per line) until an
// empty line. Null when none was given, on ESC (abortflag set) or when
// memory ran out.
searchstr* get_zip();
void freesearch(searchstr** head);

// ---- sorting --------------------------------------------------------------

constexpr int MAXSORTKEYS = 11;
enum : uint16_t { KEY_NONE = 0, KEY_NAME = 1, KEY_EXT = 2, KEY_DISK = 3, KEY_SUBDIR = 4, KEY_SIZE = 5,
                  KEY_DATE = 6, KEY_CATEGORY = 7, KEY_COMMENT = 8, KEY_LIBNAME = 9, KEY_LIBEXT = 10,
                  KEY_CHECKED_DISK = 11 };

// The sort key list, kept from one command to the next; a first key of 0
// means unsorted.
struct SortKeys {
    uint16_t count = 1;
    uint16_t keys[MAXSORTKEYS] = {};
    int16_t directions[MAXSORTKEYS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// What the report commands keep from one command to the next: the
// selection options and the list they selected, and the sort keys. The
// main loop owns it and hands it to the commands that use it.
struct ReportChoices {
    SelectionState selection;
    SortKeys keys;
};

// Asks for the keys or takes the current list, then sorts the selection
// list unless the first key is 0. 1 when the command ends.
int sortfiles(ReportChoices& choices, ListChoice keys);
// Order of the entries behind two selection-list elements under `keys`;
// key 11 puts the files of disk `checkdisk` first.
int filecmp(const SortKeys& keys, uint16_t checkdisk, const uint16_t* a, const uint16_t* b);
// 1 when `prev` is an entry (not -1), the list is sorted and the keys tell
// the two entries apart.
int keychange(const SortKeys& keys, uint16_t checkdisk, int32_t prev, uint16_t cur);

// ---- destination ----------------------------------------------------------

enum class Destination : uint8_t { printer, screen, disk, exported };

// One report being written: where it goes, its page length, margin and
// width, an export's separator and quoting, and its stream, which it owns.
// A report that ends without close() (a listing broken off, an error, any
// way out) leaves no disk file: the file under its name stays as it was.
struct Report {
    Destination destination = Destination::screen;
    To to = To::screen;
    bool headers = true;
    uint16_t pagelines = 60;
    uint16_t lmargin = 0;
    uint16_t width = 80;
    char separator = ',';
    bool quoteall = false;

    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report() { drop(); }

    bool exporting() const { return destination == Destination::exported; }
    bool printing() const { return printer_ != nullptr; }
    // Takes the printer's stream or a disk file to write the report to;
    // the console's report text goes there until the report ends.
    void take(FILE* printer);
    void take(std::unique_ptr<host::OutFile> file);
    // The stream's error indication (never set for the screen).
    bool failed() const;
    // Closes the stream and hands the console's report text back to
    // standard output; a disk file then takes its name. False when writing
    // or closing failed. Harmless when nothing is open.
    bool close() { return end(true); }
    // The same for a report that did not end: a disk file is dropped.
    void drop() { end(false); }

private:
    bool end(bool complete);
    FILE* printer_ = nullptr;
    std::unique_ptr<host::OutFile> file_;
};

// Where a report goes: the destination the user chooses, or the screen.
enum class ReportTo { asked, screen };
// Asks for (unless `to` is the screen) and opens the destination of `rep`,
// laid out as the settings say (page length, margin, the printer's width);
// a listing on the screen fits the screen. 0: the report is ready; 1: the
// command ends.
int openreport(ReportTo to, Report& rep);
// 0 when `name` may be used for a new output file, 1 when not.
int askoverwrite(const char* name);
// One export field after the first of its record (text may be null),
// written, or appended with its separator to the record being built.
void expfield(const Report& rep, const char* text);
void addexpfield(std::string& record, const Report& rep, const char* text);
// A text field of an export as it is written: in quotes (inner quotes
// doubled) when `quoted`, when every string is to be quoted, or when it
// holds the separator or a quote; a leading ' when it would start like a
// spreadsheet formula.
std::string exptext(const Report& rep, const char* text, bool quoted = false);
// The same field appended to `out`: a record is built of several.
void addexptext(std::string& out, const Report& rep, const char* text, bool quoted = false);
// The text in double quotes, each quote in it doubled: how an export and
// a CSV record quote a field.
std::string inquotes(const std::string& value);

// ---- listing --------------------------------------------------------------

// Writes the selection list (`selected` says how long it is and which disk
// a backup report checks) to the report opened: page headers, entries,
// comments and categories, `blanks` empty lines where the first of `keys`
// changes, screen browsing, the break question.
void listing(Report& rep, const SelectionState& selected, const SortKeys& keys, ReportMode mode, uint16_t blanks);
// Position from which the page before the one ending at `position` is
// redrawn, minus one, by the page marks of `list` (the selection list, the
// volume listing's order).
int prevpage(const uint16_t* list, int position);

// ---- file reports ---------------------------------------------------------

// The report command of F, ^F, Z, P, B, U and ^U: selection, for B, U and
// ^U their analysis, sort, destination, listing.
void listfiles(ReportChoices& choices, ReportMode mode);
// Removes the elements an analysis dropped (those holding nf) and shows
// the count left; 1 when none is left (after the wait).
int compactsel(SelectionState& sel);
// The analyses of the sorted selection, which drop what their report does
// not list. B: the files of the disk being checked (sel.checkdisk) without
// a copy on another disk as new as they are. U (`unique` false): the files
// whose name and extension another file next to them has too, and with
// `matching` its date and time; ^U (`unique` true): the others.
void backupcheck(const SelectionState& sel);
void dupcheck(const SelectionState& sel, bool unique, bool matching);
