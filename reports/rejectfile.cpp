// The test of one entry against the selection criteria: every positive
// option must pass and no rejection option may hit, then the universal
// search strings or the marker exclusion decide.
#include <cstring>
#include <initializer_list>

#include "core/catalog.h"
#include "reports/criteria.h"
#include "reports/entries.h"

Criteria criteria;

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

void freecriteria() {
    freespecs(&criteria.specs);
    freespecs(&criteria.rejectspecs);
    for (char** text : {&criteria.subdir, &criteria.rejectsubdir, &criteria.disk, &criteria.rejectdisk,
                        &criteria.comment, &criteria.category, &criteria.rejectcomment, &criteria.rejectcategory})
        freestr(text);
    freesearch(&criteria.search);
    criteria = Criteria{};
}

int rejectfile(uint16_t index) {
    const filerec& f = cat.files[index];
    const Criteria& c = criteria;
    const char* path = dirpath(owndir(index));
    const char* disk = diskname(index);
    bool checked = !selection.backupcheck || diskof(f) == selection.checkdisk;

    if (c.on(1) && !specmatch(c.specs, f)) return 1;
    if (c.on(2) && checked && !wildmatch(c.subdir, path)) return 1;
    if (c.on(3) && !wildmatch(c.disk, disk)) return 1;
    if (c.on(4) && !textmatch(c.comment, f.comment)) return 1;
    if (c.on(5) && !textmatch(c.category, f.category)) return 1;
    if (c.on(6) && (f.date < c.earliest || f.date > c.latest)) return 1;
    if (c.on(7) && (f.size < c.minsize || f.size > c.maxsize)) return 1;
    if (c.on(8) && specmatch(cfg.exceptions, f)) return 1;
    if (c.on(9) && ismember(f)) return 1;
    if (c.on(10) && !ismember(f) && !libraryext(f.ext)) return 1;
    if (c.on(-1) && specmatch(c.rejectspecs, f)) return 1;
    if (c.on(-2) && wildmatch(c.rejectsubdir, path)) return 1;
    if (c.on(-3) && wildmatch(c.rejectdisk, disk)) return 1;
    if (c.on(-4) && wildmatch(c.rejectcomment, f.comment)) return 1;
    if (c.on(-5) && wildmatch(c.rejectcategory, f.category)) return 1;
    if (c.on(11)) return searchmatch(c.search, f) ? 0 : 1;
    return selection.nomarkers && nameless(f) ? 1 : 0;
}
