// What B, U and ^U keep of the sorted selection: the checked disk's files
// that no other disk holds a copy of that is at least as new; the files
// whose name and extension (and, when asked, date and time) another
// selected file shares; or those that no other shares. A dropped element is
// overwritten with nf, for compactsel to take out.
#include <cstring>
#include <vector>

#include "core/catalog.h"
#include "reports/entries.h"
#include "reports/reports.h"

namespace {

const filerec& entryat(uint16_t position) { return cat.files[selindex(cat.sel[position])]; }

bool samename(const filerec& a, const filerec& b) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.ext, b.ext) == 0;
}

bool onchecked(const SelectionState& sel, const filerec& f) { return diskof(f) == sel.checkdisk; }

// Whether the first copy after `position` on another disk (the newest one,
// by the backup report's keys) is at least as new as the file there.
bool backedup(const SelectionState& sel, uint16_t position) {
    const filerec& f = entryat(position);
    for (uint16_t j = static_cast<uint16_t>(position + 1); j < sel.nsel; ++j) {
        const filerec& other = entryat(j);
        if (onchecked(sel, other)) continue;
        if (!samename(f, other) || other.date < f.date) return false;
        if (other.date > f.date) return true;
        return other.time >= f.time;
    }
    return false;
}

}  // namespace

void backupcheck(const SelectionState& sel) {
    for (uint16_t i = 0; i < sel.nsel; ++i) {
        const filerec& f = entryat(i);
        if (!onchecked(sel, f) || nameless(f) || backedup(sel, i)) cat.sel[i] = cat.nf;
    }
}

void dupcheck(const SelectionState& sel, bool unique, bool matching) {
    const uint16_t n = sel.nsel;
    auto same = [matching](const filerec& a, const filerec& b) {
        return samename(a, b) && (!matching || (a.date == b.date && a.time == b.time));
    };
    // Judged on the whole list before anything is dropped.
    std::vector<bool> duplicate(n, false);
    for (uint16_t i = 1; i < n; ++i)
        if (same(entryat(static_cast<uint16_t>(i - 1)), entryat(i))) duplicate[i - 1] = duplicate[i] = true;
    for (uint16_t i = 0; i < n; ++i)
        if (duplicate[i] == unique) cat.sel[i] = cat.nf;
}
