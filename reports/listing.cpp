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
#include "reports/pages.h"
#include "reports/reports.h"

namespace {

struct Listed {
    Report& rep;
    const SelectionState& selected;
    const SortKeys& keys;
    ReportMode mode;
    Pages pages;
    uint16_t linewidth = 1;
};

// Writes the page header (after the browse prompt of a full screen page,
// unless `ask` is false).
Head pagehead(Listed& l, bool ask = true) {
    const Report& rep = l.rep;
    Head wanted = pagestart(rep, l.pages, ask);
    if (wanted == Head::end || !rep.headers) return wanted;
    std::string header = headerline(rep, l.pages.page);
    if (header[0] == '\f') {
        // The page eject is ours; put() writes no control byte.
        scrputc('\f', rep.to);
        header.erase(0, 1);
    }
    // A page is headed whole; only the screen cuts the line at its width.
    put(rep, rep.to == To::screen ? header.substr(0, rep.width) : header);
    scrnewline(rep.to);
    ++l.pages.page;
    std::string title = titleline(rep, l.mode, l.selected.checkdisk);
    if (!title.empty()) {
        put(rep, title);
        scrnewline(rep.to);
        ++l.pages.lines;
    }
    scrspaces(static_cast<int16_t>(rep.lmargin), rep.to);
    put(rep, columnheader());
    scrnewline(rep.to);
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

void ownline(const Report& rep) {
    scrnewline(rep.to);
    scrspaces(static_cast<int16_t>(rep.lmargin + 3), rep.to);
}

void writeentry(const Report& rep, const Laidout& e, uint16_t width) {
    scrspaces(static_cast<int16_t>(rep.lmargin), rep.to);
    const std::string_view line = e.line;
    put(rep, line.substr(0, width));
    if (e.pieces > 1) {
        scrnewline(rep.to);
        put(rep, line.substr(width));
    }
    size_t column = e.line.size() - (e.pieces - 1) * width;
    if (e.extras.comment != nullptr) {
        if (e.extras.commentline) {
            ownline(rep);
            column = 3;
        }
        std::string piece = commentpiece(e.extras.comment, column, width);
        put(rep, piece);
        column += piece.size();
    }
    if (e.extras.category != nullptr) {
        if (e.extras.categoryline) {
            ownline(rep);
            column = 3;
        }
        put(rep, categorypiece(e.extras.category, column, width));
    }
    scrnewline(rep.to);
}

void writeexport(const Report& rep, uint16_t index, int32_t prev) {
    const filerec& f = cat.files[index];
    // The record goes out whole, in one piece.
    std::string record = exportrecord(rep, index, prev);
    if (cfg.prcomment) addexpfield(record, rep, f.comment);
    if (cfg.prcategory) addexpfield(record, rep, f.category);
    put(rep, record);
    scrnewline(rep.to);
}

enum class Ended { listed, stopped, failed };

// Lists from the first element until the reader or the list ends.
Ended run(Listed& l, uint16_t blanks) {
    const Report& rep = l.rep;
    Pages& p = l.pages;
    const uint16_t n = l.selected.nsel;
    cat.sel[0] |= PAGEMARK;
    int i = 0;
    for (;;) {
        if (i >= n) {
            Head h = listend(rep, p);
            if (h == Head::end) return Ended::listed;
            i = resumeat(cat.sel, n, h);
            pagehead(l, false);
            continue;
        }
        uint16_t index = selindex(cat.sel[i]);
        int32_t prev = i > 0 ? selindex(cat.sel[i - 1]) : -1;
        if (keychange(l.keys, l.selected.checkdisk, prev, index))
            for (uint16_t k = 0; k < blanks && p.lines < rep.pagelines; ++k, ++p.lines) scrnewline(rep.to);
        if (brkflag && abortasked(rep.to == To::screen ? p.lines : -1)) return Ended::stopped;
        if (rep.exporting() && nameless(cat.files[index])) {
            ++i;
            continue;
        }
        Laidout e;
        uint16_t needed = 1;
        if (!rep.exporting()) {
            e = layout(index, prev, l.linewidth);
            needed = e.lines();
        }
        p.lines = static_cast<uint16_t>(p.lines + needed);
        if (p.lines > rep.pagelines) {
            cat.sel[i] |= PAGEMARK;
            Head h = pagehead(l);
            if (h == Head::end) return Ended::stopped;
            if (h != Head::go_on) {
                i = resumeat(cat.sel, i, h);
                continue;
            }
            p.lines = static_cast<uint16_t>(p.lines + needed);
        }
        if (rep.exporting()) writeexport(rep, index, prev);
        else writeentry(rep, e, l.linewidth);
        if (!recorddone(rep)) return Ended::failed;
        ++i;
    }
}

}  // namespace

int prevpage(const uint16_t* list, int position) {
    int p = position - 1;
    while (p > 0 && !(list[p] & PAGEMARK)) --p;
    if (p > 0) --p;
    while (p > 0 && !(list[p] & PAGEMARK)) --p;
    return p - 1;
}

void listing(Report& rep, const SelectionState& selected, const SortKeys& keys, ReportMode mode, uint16_t blanks) {
    Listed l{rep, selected, keys, mode, {}};
    l.linewidth = rep.width > rep.lmargin ? static_cast<uint16_t>(rep.width - rep.lmargin) : 1;
    scrcursor(To::screen);
    pagehead(l);
    if (streamfailed(rep)) return;
    if (selected.nsel == 0) {
        rep.close();  // the headers alone
        return;
    }
    if (run(l, blanks) != Ended::listed) return;
    endreport(rep);
}
