// The report command behind the main menu's F, ^F, Z, P, B, U and ^U:
// select, analyse (B, U, ^U), sort, choose the destination, list. F, ^F and
// Z list on the screen in file-table order; P sorts by the user's keys, B,
// U and ^U by keys of their own.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "reports/reports.h"
#include "reports/text.h"

namespace {

constexpr uint16_t DISKNAME_ANSWER = 12;   // 11 characters

// Puts in a report's own key list (key, direction).
void presetkeys(SortKeys& out, std::initializer_list<std::pair<uint16_t, int16_t>> keys) {
    out.count = 0;
    for (const auto& [key, direction] : keys) {
        out.keys[out.count] = key;
        out.directions[out.count++] = direction;
    }
}

// The disk B checks for backups; false when the command ends.
bool askcheckdisk(SelectionState& sel) {
    scrputs("Enter name (no wildcards) of disk to check for backups: ", To::screen);
    HeapText typed(getname(DISKNAME_ANSWER, 1));
    if (!typed) return false;
    char padded[12];
    padname(typed.get(), padded);
    for (uint16_t d = 0; d < cat.nv; ++d)
        if (std::memcmp(cat.disks[d].name, padded, DISKNAME_LEN) == 0) {
            sel.checkdisk = d;
            sel.backupcheck = true;
            return true;
        }
    putmsg("Disk not found in database", 0);
    return false;
}

// B: selection, the checked disk's files first under each name, newest
// first, and the backup analysis. False when the command ends.
bool backupreport(ReportChoices& choices) {
    if (!askcheckdisk(choices.selection) || selectfiles(choices.selection, ListChoice::ask) != 0) return false;
    presetkeys(choices.keys, {{KEY_NAME, 1}, {KEY_EXT, 1}, {KEY_CHECKED_DISK, 1}, {KEY_DATE, -1}});
    sortfiles(choices, ListChoice::reuse);
    backupcheck(choices.selection);
    return compactsel(choices.selection) == 0;
}

// U and ^U: selection, the matching question, equal names side by side and
// the duplicate analysis. False when the command ends.
bool duplicatereport(ReportChoices& choices, bool unique) {
    if (selectfiles(choices.selection, ListChoice::ask) != 0) return false;
    scrputs("Require matching date and time before files are considered duplicates: ", To::screen);
    bool matching = yesno(Offer::yes);
    presetkeys(choices.keys,
               {{KEY_NAME, 1}, {KEY_EXT, 1}, {KEY_DATE, 1}, {KEY_SIZE, 1}, {KEY_DISK, 1}, {KEY_SUBDIR, 1}});
    sortfiles(choices, ListChoice::reuse);
    dupcheck(choices.selection, unique, matching);
    return compactsel(choices.selection) == 0;
}

// Where the first sort key changes a listing gets blank lines: one for the
// keys that group entries, none for the others.
uint16_t defaultblanks(const SortKeys& keys) {
    switch (keys.keys[0]) {
        case KEY_EXT:
        case KEY_DISK:
        case KEY_SUBDIR:
        case KEY_CATEGORY: return 1;
        default: return 0;
    }
}

// The blank lines on a key change; -1 on ESC.
int32_t askblanks(const Report& rep, const SortKeys& keys, ReportMode mode) {
    if (rep.exporting()) return 0;
    uint16_t blanks = defaultblanks(keys);
    bool asks = keys.keys[0] != KEY_NONE && rep.to == To::report &&
                (mode == ReportMode::find || mode == ReportMode::quickfind || mode == ReportMode::zippy ||
                 mode == ReportMode::print);
    if (!asks) return blanks;
    scrputs("How many blank lines do you want when first sort key changes? ", To::screen);
    int32_t typed = getnum(blanks);
    return abortflag ? -1 : static_cast<uint16_t>(typed);
}

}  // namespace

void listfiles(ReportChoices& choices, ReportMode mode) {
    SelectionState& sel = choices.selection;
    sel.options[0] = 1;
    sel.noptions = 1;
    choices.keys.keys[0] = KEY_NONE;
    sel.backupcheck = false;

    switch (mode) {
        case ReportMode::backups:
            if (!backupreport(choices)) return;
            break;
        case ReportMode::duplicates:
        case ReportMode::unique:
            if (!duplicatereport(choices, mode == ReportMode::unique)) return;
            break;
        case ReportMode::zippy:
            sel.options[0] = 11;
            if (selectfiles(sel, ListChoice::reuse) != 0) return;
            break;
        default:
            if (selectfiles(sel, mode == ReportMode::quickfind ? ListChoice::reuse : ListChoice::ask) != 0) return;
            if (mode == ReportMode::print && sortfiles(choices, ListChoice::ask) != 0) return;
    }

    Report rep;
    bool screenonly = mode == ReportMode::find || mode == ReportMode::quickfind || mode == ReportMode::zippy;
    if (openreport(screenonly ? ReportTo::screen : ReportTo::asked, rep) != 0) return;
    int32_t blanks = askblanks(rep, choices.keys, mode);
    if (blanks < 0) return;
    choices.keys.count = 1;
    listing(rep, sel, choices.keys, mode, static_cast<uint16_t>(blanks));
}

int compactsel(SelectionState& sel) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < sel.nsel; ++i)
        if (cat.sel[i] != cat.nf) cat.sel[kept++] = cat.sel[i];
    sel.nsel = kept;
    scrnewline(To::screen);
    std::snprintf(msgbuf, sizeof msgbuf, "%u of these match dup/unique/backedup criteria", kept);
    scrline(msgbuf, To::screen);
    if (kept != 0) return 0;
    anykeymenu();
    return 1;
}
