/*
 * Edits a zero-terminated text in place, measuring its length afresh where needed. Only fieldset
 * can start from an unterminated buffer. The other routines rely on a cursor between 0 and the
 * length, and leave it there.
 */
#include "comments/fieldedit.h"

#include <algorithm>
#include <cstring>

namespace {

size_t length(const EditField& f) { return std::strlen(f.text); }

// Appends `add` to the text as far as TEXTMAX characters allow.
void append(EditField& f, const char* add) {
    size_t n = length(f);
    // The inner min keeps the subtraction from wrapping; with 60 characters present, at most 4 go
    // in.
    size_t take = std::min(std::strlen(add), TEXTMAX - std::min(n, TEXTMAX));
    std::memcpy(f.text + n, add, take);
    f.text[n + take] = '\0';
}

}  // namespace

void fieldset(EditField& f, const char* from) {
    f.text[0] = '\0';
    if (from != nullptr) append(f, from);
    f.cursor = length(f);
}

bool fieldtype(EditField& f, char c, bool insert) {
    if (f.cursor >= TEXTMAX) return false;
    size_t n = length(f);
    if (insert) {
        // What is pushed past the last place is lost.
        size_t keep = std::min(n, TEXTMAX - 1);
        // With 64 characters and the cursor at 10, keep is 63: 53 characters move and the last is
        // lost.
        std::memmove(f.text + f.cursor + 1, f.text + f.cursor, keep - f.cursor);
        f.text[keep + 1] = '\0';
    } else if (f.cursor == n) {
        f.text[n + 1] = '\0';
    }
    f.text[f.cursor++] = c;
    return true;
}

void fielddelete(EditField& f) {
    size_t n = length(f);
    // The count n - cursor takes the terminator along.
    if (f.cursor < n) std::memmove(f.text + f.cursor, f.text + f.cursor + 1, n - f.cursor);
}

void fieldbackspace(EditField& f) {
    if (f.cursor == 0) return;
    --f.cursor;
    fielddelete(f);
}

void fieldleft(EditField& f) {
    if (f.cursor > 0) --f.cursor;
}

void fieldright(EditField& f) {
    if (f.cursor < length(f)) ++f.cursor;
}

void fieldwordleft(EditField& f) {
    // Stepping first lets a cursor at a word's start reach the word before.
    fieldleft(f);
    while (f.cursor > 0 && f.text[f.cursor] == ' ') --f.cursor;
    while (f.cursor > 0 && f.text[f.cursor - 1] != ' ') --f.cursor;
}

void fieldwordright(EditField& f) {
    size_t n = length(f);
    while (f.cursor < n && f.text[f.cursor] != ' ') ++f.cursor;
    while (f.cursor < n && f.text[f.cursor] == ' ') ++f.cursor;
}

void fieldhome(EditField& f) { f.cursor = 0; }

void fieldend(EditField& f) { f.cursor = length(f); }

void fielddeleteend(EditField& f) { f.text[f.cursor] = '\0'; }

void fieldappendmacro(EditField& f, const char* macro) {
    size_t n = length(f);
    // At 62 the separator uses the last two places and no macro text fits; at 63 one macro
    // character does.
    if (n >= 1 && n <= TEXTMAX - 2) append(f, ", ");
    append(f, macro != nullptr ? macro : "");
    f.cursor = length(f);
}
