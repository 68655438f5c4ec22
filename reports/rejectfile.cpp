// The test of one entry against the selection criteria: every positive
// option must pass and no rejection option may hit, then the universal
// search strings or the marker exclusion decide.
#include <cstring>
#include <initializer_list>

#include "core/catalog.h"
#include "reports/criteria.h"
#include "reports/entries.h"

namespace {

bool specmatch(const speclist* list, const filerec& f) {
    for (const speclist* s = list; s != nullptr; s = s->next)
        if (wildmatch(s->name, f.name) && wildmatch(s->ext, f.ext)) return true;
    return false;
}

// An empty pattern stands for "no text": it matches exactly the entries
// without one.
bool textmatch(const char* pattern, const char* text) {
    if (pattern == nullptr && text == nullptr) return true;
    return wildmatch(pattern, text) != 0;
}

bool searchmatch(const searchstr* list, const filerec& f) {
    for (const searchstr* s = list; s != nullptr; s = s->next)
        if (textmatches(s->text, f)) return true;
    return false;
}

// A library file of any of the types the configuration can open.
bool libraryext(const char* ext) {
    for (const char* type : libtypenames)
        if (std::strcmp(ext, type) == 0) return true;
    return false;
}

}  // namespace

bool textmatches(const char* pattern, const filerec& f) {
    return wildmatch(pattern, f.name) || wildmatch(pattern, f.ext) || wildmatch(pattern, f.comment) ||
           wildmatch(pattern, f.category);
}

void Criteria::clear() {
    freespecs(&specs);
    freespecs(&rejectspecs);
    for (char** text : {&subdir, &rejectsubdir, &disk, &rejectdisk, &comment, &category, &rejectcomment,
                        &rejectcategory})
        freestr(text);
    freesearch(&search);
    for (bool& a : active) a = false;
    earliest = latest = 0;
    minsize = maxsize = 0;
}

bool rejectfile(const Criteria& c, const SelectionState& sel, uint16_t index) {
    const filerec& f = cat.files[index];
    const char* path = dirpath(owndir(index));
    const char* disk = diskname(index);
    bool checked = !sel.backupcheck || diskof(f) == sel.checkdisk;

    if (c.on(1) && !specmatch(c.specs, f)) return true;
    if (c.on(2) && checked && !wildmatch(c.subdir, path)) return true;
    if (c.on(3) && !wildmatch(c.disk, disk)) return true;
    if (c.on(4) && !textmatch(c.comment, f.comment)) return true;
    if (c.on(5) && !textmatch(c.category, f.category)) return true;
    if (c.on(6) && (f.date < c.earliest || f.date > c.latest)) return true;
    if (c.on(7) && (f.size < c.minsize || f.size > c.maxsize)) return true;
    if (c.on(8) && specmatch(cfg.exceptions, f)) return true;
    if (c.on(9) && ismember(f)) return true;
    if (c.on(10) && !ismember(f) && !libraryext(f.ext)) return true;
    if (c.on(-1) && specmatch(c.rejectspecs, f)) return true;
    if (c.on(-2) && wildmatch(c.rejectsubdir, path)) return true;
    if (c.on(-3) && wildmatch(c.rejectdisk, disk)) return true;
    if (c.on(-4) && wildmatch(c.rejectcomment, f.comment)) return true;
    if (c.on(-5) && wildmatch(c.rejectcategory, f.category)) return true;
    if (c.on(11)) return !searchmatch(c.search, f);
    return sel.nomarkers && nameless(f);
}
