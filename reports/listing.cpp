// The file listing: page headers, one entry after another with their
// comments and categories, blank lines where the first sort key changes,
// page breaks, browsing the screen page by page (PgDn, PgUp, Home, Q), the
// break question, and output errors.
#include <cstring>
#include <string>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "reports/entries.h"
#include "reports/layout.h"
#include "reports/reports.h"

namespace {

// What the reader wants after a full screen page (the values pagehead
// returns).
enum class Head : int { go_on = 0, back = 1, first = -2, end = -1 };

struct Pages {
    ReportMode mode;
    uint16_t page = 1;           // of the next header
    bool shownone = false;       // a screen page has been drawn
    uint16_t lines = 0;          // on the current page
    uint16_t linewidth = 1;
};

void put(const std::string& text) {
    scrfield(static_cast<int16_t>(text.size()), text.c_str(), rep.toscreen);
}

// "Abort printing (Y/N)? " when the break flag is up. On N the listing
// goes on where it stood; `row` is its screen row (-1 off the screen).
bool abortasked(int row) {
    if (row >= 0) {
        scrgoto(0, row, 1);
        screol(1);
    } else {
        scrnewline(1);
    }
    scrputs("Abort printing (Y/N)? ", 1);
    if (yesno(2) == 1) return true;
    brkflag = 0;
    if (row >= 0) {
        scrgoto(0, row, 1);
        screol(1);
    }
    return false;
}

// The reader's key below a full screen page, or at the end of the list
// (`atend`). Ctrl-C below a page is a break typed during the listing: the
// next page comes, and the break question with it.
Head browsekey(const Pages& p, bool atend) {
    bool firstpage = p.page == 2;
    if (atend) scrputs("\f---End, PgUp or Q for main menu---\t", 1);
    else scrputs(firstpage ? "\f---Top, PgDn or Q for main menu---\t" : "\f---PgUp/PgDn or Q for main menu---\t", 1);
    scrcursor(1);
    for (;;) {
        uint16_t key = getkey();
        uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c == 'Q' || c == 'q') return Head::end;
        if (key == KEY_PGUP && !firstpage) return Head::back;
        if (key == KEY_HOME) return Head::first;
        if (atend) continue;
        if (key == KEY_PGDN) return Head::go_on;
        if (c == 3) {
            brkflag = 1;
            return Head::go_on;
        }
    }
}

// Writes the page header (after the browse prompt of a full screen page).
Head pagehead(Pages& p) {
    p.lines = 2;
    if (!rep.headers) return Head::go_on;
    if (rep.printer && (p.page == 1 || cfg.pagepause)) readyprinter();
    Head wanted = Head::go_on;
    if (rep.toscreen) {
        if (p.shownone) {
            wanted = browsekey(p, false);
            if (wanted == Head::end) return wanted;
            if (wanted == Head::back) p.page = static_cast<uint16_t>(p.page - 2);
            if (wanted == Head::first) p.page = 1;
        }
        p.shownone = true;
        scrclear(1);
    }
    put(headerline(p.page, rep.width));
    scrnewline(rep.toscreen);
    ++p.page;
    std::string title = titleline(p.mode);
    if (!title.empty()) {
        put(title);
        scrnewline(rep.toscreen);
        ++p.lines;
    }
    scrspaces(static_cast<int16_t>(rep.lmargin), rep.toscreen);
    put(columnheader());
    scrnewline(rep.toscreen);
    return wanted;
}

// An entry laid out: the line in pieces of the line width, and where its
// comment and category go.
struct Laidout {
    std::string line;
    Extras extras;
    size_t pieces = 1;
    uint16_t lines() const { return static_cast<uint16_t>(pieces + extras.ownlines()); }
};

Laidout layout(uint16_t index, int32_t prev, uint16_t width) {
    Laidout e;
    // A line and one continuation: what the line count allows for.
    e.line = entryline(index, prev, 2u * width);
    e.pieces = e.line.size() > width ? 2 : 1;
    size_t last = e.line.size() - (e.pieces - 1) * width;
    e.extras = placeextras(index, last, width);
    return e;
}

void ownline() {
    scrnewline(rep.toscreen);
    scrspaces(static_cast<int16_t>(rep.lmargin + 3), rep.toscreen);
}

void writeentry(const Laidout& e, uint16_t width) {
    scrspaces(static_cast<int16_t>(rep.lmargin), rep.toscreen);
    put(e.line.substr(0, width));
    if (e.pieces > 1) {
        scrnewline(rep.toscreen);
        put(e.line.substr(width));
    }
    size_t column = e.line.size() - (e.pieces - 1) * width;
    if (e.extras.comment != nullptr) {
        if (e.extras.commentline) {
            ownline();
            column = 3;
        }
        std::string piece = commentpiece(e.extras.comment, column, width);
        put(piece);
        column += piece.size();
    }
    if (e.extras.category != nullptr) {
        if (e.extras.categoryline) {
            ownline();
            column = 3;
        }
        put(categorypiece(e.extras.category, column, width));
    }
    scrnewline(rep.toscreen);
}

void writeexport(uint16_t index, int32_t prev) {
    const filerec& f = cat.files[index];
    put(exportrecord(index, prev));
    if (cfg.prcomment) expfield(f.comment, rep.toscreen);
    if (cfg.prcategory) expfield(f.category, rep.toscreen);
    scrnewline(rep.toscreen);
}

void outputerror() { putmsg("Output error (full disk?)", 0); }

enum class Ended { listed, stopped, failed };

// Lists from the first element until the reader or the list ends.
Ended run(Pages& p, uint16_t blanks) {
    const uint16_t n = selection.nsel;
    cat.sel[0] |= PAGEMARK;
    int i = 0;
    for (;;) {
        if (i >= n) {
            if (!rep.toscreen) return Ended::listed;
            if (p.page == 2) {
                anykeymenu();
                return Ended::listed;
            }
            Head h = browsekey(p, true);
            if (h == Head::end) return Ended::listed;
            p.page = h == Head::first ? 1 : static_cast<uint16_t>(p.page - 2);
            i = h == Head::first ? 0 : prevpage(n) + 1;
            bool shown = p.shownone;
            p.shownone = false;   // the key has been read
            pagehead(p);
            p.shownone = shown;
            continue;
        }
        uint16_t index = selindex(cat.sel[i]);
        int32_t prev = i > 0 ? selindex(cat.sel[i - 1]) : -1;
        if (keychange(prev, index))
            for (uint16_t k = 0; k < blanks && p.lines < rep.pagelines; ++k, ++p.lines) scrnewline(rep.toscreen);
        if (brkflag && abortasked(rep.toscreen ? p.lines : -1)) return Ended::stopped;
        if (rep.exporting && nameless(cat.files[index])) {
            ++i;
            continue;
        }
        Laidout e;
        uint16_t needed = 1;
        if (!rep.exporting) {
            e = layout(index, prev, p.linewidth);
            needed = e.lines();
        }
        p.lines = static_cast<uint16_t>(p.lines + needed);
        if (p.lines > rep.pagelines) {
            cat.sel[i] |= PAGEMARK;
            Head h = pagehead(p);
            if (h == Head::end) return Ended::stopped;
            if (h == Head::first) {
                i = 0;
                continue;
            }
            if (h == Head::back) {
                i = prevpage(i) + 1;
                continue;
            }
            p.lines = static_cast<uint16_t>(p.lines + needed);
        }
        if (rep.exporting) writeexport(index, prev);
        else writeentry(e, p.linewidth);
        keywaiting();
        if (reporterror()) {
            outputerror();
            return Ended::failed;
        }
        ++i;
    }
}

// Closes the stream however the listing ended.
struct StreamClose {
    ~StreamClose() { closereport(); }
};

}  // namespace

int prevpage(int position) {
    int p = position - 1;
    while (p > 0 && !(cat.sel[p] & PAGEMARK)) --p;
    if (p > 0) --p;
    while (p > 0 && !(cat.sel[p] & PAGEMARK)) --p;
    return p - 1;
}

void listing(ReportMode mode, uint16_t blanks) {
    StreamClose close;
    Pages p;
    p.mode = mode;
    p.linewidth = rep.width > rep.lmargin ? static_cast<uint16_t>(rep.width - rep.lmargin) : 1;
    scrcursor(1);
    pagehead(p);
    if (reporterror()) {
        outputerror();
        return;
    }
    if (selection.nsel == 0 || run(p, blanks) != Ended::listed || rep.toscreen) return;
    if (rep.headers && !cfg.pagepause) scrputs("\f\r", 0);
    if (!closereport()) outputerror();
}
