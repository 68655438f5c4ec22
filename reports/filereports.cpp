// The report command behind the main menu's F, ^F and Z (and P): select,
// sort, choose the destination, list. F, ^F and Z list on the screen in
// file-table order.
#include <cstdio>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "reports/reports.h"

namespace {

// Where the first sort key changes a listing gets blank lines: one for the
// keys that group entries, none for the others.
uint16_t defaultblanks() {
    switch (sortkeys.keys[0]) {
        case KEY_EXT:
        case KEY_DISK:
        case KEY_SUBDIR:
        case KEY_CATEGORY: return 1;
        default: return 0;
    }
}

// The blank lines on a key change; -1 on ESC.
int32_t askblanks(ReportMode mode) {
    if (rep.exporting) return 0;
    uint16_t blanks = defaultblanks();
    bool asks = sortkeys.keys[0] != KEY_NONE && !rep.toscreen &&
                (mode == ReportMode::find || mode == ReportMode::quickfind || mode == ReportMode::zippy ||
                 mode == ReportMode::print);
    if (!asks) return blanks;
    scrputs("How many blank lines do you want when first sort key changes? ", 1);
    int32_t typed = getnum(blanks);
    return abortflag ? -1 : static_cast<uint16_t>(typed);
}

}  // namespace

void listfiles(ReportMode mode) {
    selection.options[0] = 1;
    selection.noptions = 1;
    sortkeys.keys[0] = KEY_NONE;
    selection.backupcheck = false;

    int reuse = 0;
    if (mode == ReportMode::quickfind) reuse = 1;
    if (mode == ReportMode::zippy) {
        selection.options[0] = 11;
        reuse = 1;
    }
    if (selectfiles(reuse) != 0) return;
    if (mode == ReportMode::print && sortfiles(0) != 0) return;

    rep.pagelines = cfg.pagelines;
    rep.lmargin = cfg.lmargin;
    rep.width = cfg.prwidth;
    bool screenonly = mode == ReportMode::find || mode == ReportMode::quickfind || mode == ReportMode::zippy;
    if (openreport(screenonly ? 1 : 0, 1, 1) != 0) return;
    int32_t blanks = askblanks(mode);
    if (blanks < 0) {
        closereport();
        return;
    }
    sortkeys.count = 1;
    listing(mode, static_cast<uint16_t>(blanks));
}

int compactsel() {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < selection.nsel; ++i)
        if (cat.sel[i] != cat.nf) cat.sel[kept++] = cat.sel[i];
    selection.nsel = kept;
    scrnewline(1);
    std::snprintf(msgbuf, sizeof msgbuf, "%u of these match dup/unique/backedup criteria", kept);
    scrline(msgbuf, 1);
    if (kept != 0) return 0;
    anykeymenu();
    return 1;
}
