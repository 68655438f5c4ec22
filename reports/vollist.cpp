// The volume listing: the order question, the disks' comments, the page
// header, one line per disk (or one export record), and the pages of the
// screen, the printer and a disk file.
#include "reports/vollist.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/runstart.h"
#include "reports/entries.h"
#include "reports/layout.h"
#include "reports/pages.h"
#include "reports/reports.h"

namespace {

// Writes the catalogued disks as lines on pages or as export records. vollist fills and sorts an
// array of disk indices, collects the notes and opens the report; run then walks the array, where
// placenote works out the lines a disk needs, volhead starts a page when they do not fit, and
// writedisk writes them. Page starts are marked in the array itself so that browsing can go back.
// The date parts are shared state: splitdosdate must run for a disk before diskline formats it.
constexpr const char* ORDER_QUESTION =
    "\nAvailable sorting options:\n   \f0\t - volume name\n   \f1\t - free space\n   \f2\t - date indexed\n"
    "   \fU\t - unsorted\nEnter option 0,1,2,U, ESC to abort: ";
constexpr const char* COLUMNS = "Volume     bytes free   bytes total   files   subdirs   indexed   bootable";
// Where a comment would start after a disk's line: the line and two
// blanks.
constexpr uint16_t LINE_COLUMNS = 74;

struct HeapFree16 {
    void operator()(uint16_t* p) const { dkmfree(p); }
};

// The order asked for into `order`; false on ESC.
bool askorder(VolumeOrder& order) {
    for (;;) {
        scrputs(ORDER_QUESTION, To::screen);
        switch (askkey(0xFF)) {
            case KEY_ESC: return false;
            case '0': order = VolumeOrder::name; return true;
            case '1': order = VolumeOrder::freespace; return true;
            case '2': order = VolumeOrder::indexed; return true;
            case 'U': order = VolumeOrder::unsorted; return true;
            default: putmsg("Invalid sort option", MSG_NOWAIT);
        }
    }
}

// A disk's comment and category, and whether each goes on a line of its own.
struct Note {
    const filerec* entry = nullptr;
    bool commentline = false;
    bool categoryline = false;
    uint16_t ownlines() const { return static_cast<uint16_t>(commentline + categoryline); }
};

// Works out the layout before anything is written, so that run can count the lines. With no margin
// and a width of 80, a comment of 4 characters gives 74 + 6 = 80 and stays on the disk's line; one
// of 5 gives 81 and moves to its own.
Note placenote(const Report& rep, int32_t entry) {
    Note n;
    if (entry < 0) return n;
    n.entry = &cat.files[entry];
    size_t sum = rep.lmargin + LINE_COLUMNS;
    if (n.entry->comment != nullptr) {
        size_t len = std::strlen(n.entry->comment);
        sum += len + 2;
        if (sum > rep.width) {
            n.commentline = true;
            // Counting restarts for the new line: three blanks of indent and the two that
            // writedisk puts before a comment.
            sum = len + rep.lmargin + 5;
        }
    }
    if (n.entry->category != nullptr) {
        // Two blanks and two parentheses surround the category. It follows the comment, on
        // whichever line that ended.
        sum += std::strlen(n.entry->category) + 4;
        n.categoryline = sum > rep.width;
    }
    return n;
}

// Takes the date from the shared date parts, not from d, so they must belong to this disk. An
// export record has no padding, and each field after the name brings its separator in front.
std::string diskline(const Report& rep, const diskrec& d) {
    char line[160];
    const unsigned long freebytes = d.free, total = d.total;
    const int files = d.files, subdirs = d.subdirs;
    if (rep.exporting()) {
        const char s = rep.separator;
        std::snprintf(line, sizeof line, "%c%lu%c%lu%c%d%c%d%c%d%c%d%c%d%c%c", s, freebytes, s, total, s, files, s,
                      subdirs, s, *datefield[0], s, *datefield[1], s, *datefield[2], s, d.boot);
        return exptext(rep, d.name, true) + line;
    } else if (cfg.datestyle == 3) {
        std::snprintf(line, sizeof line, "%11s%11lu%13lu%9d%9d%6d-%.3s-%2d     %c", d.name, freebytes, total, files,
                      subdirs, dateday, monthname(datemonth), dateyear, d.boot);
    } else {
        std::snprintf(line, sizeof line, "%11s%11lu%13lu%9d%9d%6d/%2d/%2d      %c", d.name, freebytes, total, files,
                      subdirs, *datefield[0], *datefield[1], *datefield[2], d.boot);
    }
    return line;
}

void writedisk(const Report& rep, const diskrec& d, const Note& note, bool withnotes) {
    scrspaces(static_cast<int16_t>(rep.lmargin), rep.to);
    put(rep, diskline(rep, d));
    const filerec* e = note.entry;
    if (withnotes && rep.exporting()) {
        if (e != nullptr) {
            expfield(rep, e->comment);
            expfield(rep, e->category);
        } else {
            // A disk without a note still gets two empty fields, so that all records have the same
            // number of columns.
            scrputc(static_cast<uint8_t>(rep.separator), rep.to);
            scrputc(static_cast<uint8_t>(rep.separator), rep.to);
        }
    } else if (e != nullptr) {
        if (note.commentline) {
            scrnewline(rep.to);
            scrspaces(static_cast<int16_t>(rep.lmargin + 3), rep.to);
        }
        if (e->comment != nullptr) put(rep, std::string("  ") + e->comment);
        if (note.categoryline) {
            scrnewline(rep.to);
            scrspaces(static_cast<int16_t>(rep.lmargin + 2), rep.to);
        }
        if (e->category != nullptr) put(rep, std::string("  (") + e->category + ")");
    }
    scrnewline(rep.to);
}

// The page header: the title line and the column names.
Head volhead(const Report& rep, Pages& p, bool ask = true) {
    Head wanted = pagestart(rep, p, ask);
    // Without headers the page number is not advanced either.
    if (wanted == Head::end || !rep.headers) return wanted;
    // The form feed separates pages, so none precedes the first.
    if (rep.to == To::report && p.page > 1 && !cfg.pagepause) scrputc('\f', To::report);
    char rest[96];
    std::snprintf(rest, sizeof rest, " Volume Listing %d:%02d  %s %d, %d          page %d", started.hour,
                  started.minute, monthname(started.month), started.day, started.year, p.page);
    std::string title = std::string(rep.lmargin + 8u, ' ') + dbtitle() + rest;
    // A page is headed whole; only the screen cuts the line at its width,
    // so that a long database name does not wrap it.
    put(rep, rep.to == To::screen ? title.substr(0, rep.width) : title);
    scrnewline(rep.to);
    scrspaces(static_cast<int16_t>(rep.lmargin + 2), rep.to);
    put(rep, COLUMNS);
    scrnewline(rep.to);
    ++p.page;
    return wanted;
}

enum class Ended { listed, stopped, failed };

Ended run(const Report& rep, Pages& p, uint16_t* order, const std::vector<int32_t>& notes) {
    const bool withnotes = !notes.empty();
    const uint16_t n = cat.nv;
    // vollist has already written the first header, so the first page is marked here rather than
    // in the loop.
    order[0] |= PAGEMARK;
    int i = 0;
    for (;;) {
        if (i >= n) {
            Head h = listend(rep, p);
            if (h == Head::end) return Ended::listed;
            // Browsing back from the end continues at a marked page. Its header is written without
            // asking again.
            i = resumeat(order, n, h);
            volhead(rep, p, false);
            continue;
        }
        const diskrec& disk = cat.disks[order[i] & static_cast<uint16_t>(~PAGEMARK)];
        splitdosdate(disk.indexed);
        // Notes are indexed by disk number, not by position in the sorted order, hence the pointer
        // difference. -1 stands for no entry.
        Note note = placenote(rep, withnotes ? notes[&disk - cat.disks] : -1);
        const uint16_t needed = static_cast<uint16_t>(1 + note.ownlines());
        // The lines are counted before writing so that a disk and its notes stay on one page: with
        // 59 of 60 lines used, a disk that needs 2 makes 61 and starts a new page.
        p.lines = static_cast<uint16_t>(p.lines + needed);
        if (p.lines > rep.pagelines) {
            order[i] |= PAGEMARK;
            Head h = volhead(rep, p);
            if (h == Head::end) return Ended::stopped;
            // volhead has already written the header of the page asked for, so only the position
            // changes.
            if (h != Head::go_on) {
                i = resumeat(order, i, h);
                continue;
            }
            // The first addition went to the page just ended; the disk is counted again on the new
            // one.
            p.lines = static_cast<uint16_t>(p.lines + needed);
            if (streamfailed(rep)) return Ended::failed;
        }
        // The current disk is counted but not yet written, so its lines are taken off to get those
        // really on the screen.
        if (brkflag && abortasked(rep.to == To::screen ? p.lines - needed : -1)) return Ended::stopped;
        writedisk(rep, disk, note, withnotes);
        if (!recorddone(rep)) return Ended::failed;
        ++i;
    }
}

}  // namespace

void vollist(int quick) {
    // Besides sparing an empty report, this guarantees the first element that run marks.
    if (cat.nv == 0) return;
    VolumeOrder by = VolumeOrder::name;
    if (!quick && !askorder(by)) return;
    std::unique_ptr<uint16_t, HeapFree16> order(static_cast<uint16_t*>(lalloc(sizeof(uint16_t) * cat.nv)));
    if (!order) {
        putmsg("Out of core in routine vollist", 0);
        return;
    }
    // Catalogue order, which stays as it is when the user chooses unsorted.
    for (uint16_t d = 0; d < cat.nv; ++d) order.get()[d] = d;
    if (by != VolumeOrder::unsorted) sortvolumes(order.get(), cat.nv, by);

    std::vector<int32_t> notes;
    if (!quick) {
        scrputs("Print comments? (Y/N): ", To::screen);
        // An empty vector is how run learns that no comments are wanted.
        if (yesno(Offer::no)) notes = disknotes();
    }
    Report rep;
    if (openreport(quick ? ReportTo::screen : ReportTo::asked, rep) != 0) return;
    Pages p;
    scrcursor(To::screen);
    volhead(rep, p);
    if (streamfailed(rep)) return;
    // Only a complete listing reaches endreport. On the other ways out the destructor of rep drops
    // an unfinished disk file.
    if (run(rep, p, order.get(), notes) != Ended::listed) return;
    endreport(rep);
}
