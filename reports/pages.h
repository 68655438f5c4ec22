// Pages of a listing, shared by the file listing and the volume listing:
// the start of each page (the printer pause, the reader's key below a full
// screen page, the cleared screen), the end of the list on the screen, the
// break question, and how a listing on a stream ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reports/reports.h"

// What the reader wants after a full screen page: the next one, the one
// before, the first, the same one drawn again, or no more.
enum class Head : int { go_on = 0, back = 1, first = -2, end = -1, again = 2 };

struct Pages {
    uint16_t page = 1;           // of the next header
    bool shownone = false;       // a screen page has been drawn
    uint16_t lines = 0;          // on the current page
};

// Starts a page: the line count becomes 2. With headers: readies the
// printer before the first page (before every page with pagepause), and on
// the screen reads the reader's key below the page just drawn (unless
// `ask` is false: the key has been read) and clears the screen. PgUp takes
// the page number back by two, Home to 1. `end`: the reader quit.
Head pagestart(const Report& rep, Pages& p, bool ask = true);
// At the end of the list. `end` when the listing is over (not the screen,
// one screen page and any key, or Q); otherwise the page to draw again
// (`back` or `first`, the page number set for it).
Head listend(const Report& rep, Pages& p);
// "Abort printing (Y/N)? " when the break flag is up; true on Y. On N the
// listing goes on where it stood; `row` is its screen row (-1 off the
// screen).
bool abortasked(int row);
void outputerror();
// True, after "Output error", when the report's stream has failed.
bool streamfailed(const Report& rep);
// After each record: the keyboard is looked at (a Ctrl-C typed meanwhile
// sets the break flag); false, after "Output error", when the stream
// failed.
bool recorddone(const Report& rep);
// Where a listing of `list` goes on after a header that returned `h` at
// `position`: the start for Home, the page before for PgUp, the page
// itself when it is drawn again, else the position itself.
int resumeat(const uint16_t* list, int position, Head h);
// A listing on a stream that ran to its end: the last page ejected (with
// headers and without pagepause), the report closed, "Output error" when
// that fails.
void endreport(Report& rep);
// Text shown on the screen, or written to the report stream with every
// control byte (but an export's separator) as "." so that a name or label
// holding ESC cannot drive the terminal that shows the file or the printer.
void put(const Report& rep, std::string_view text);
// The text as put() writes it to a stream.
std::string streamtext(const Report& rep, std::string_view text);
