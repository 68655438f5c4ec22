// The one pattern matcher of the selection: file specs against names and
// extensions, subdirectory and disk patterns, comment and category patterns,
// and the universal search strings.
#include <cstring>

#include "reports/reports.h"
#include "reports/text.h"

namespace {

// A "*" pattern with more after it: the rest anywhere in the text, as plain
// characters. This is how "*GAME" and the search strings find words.
bool contains(const char* text, const char* wanted) {
    size_t n = std::strlen(wanted);
    for (const char* t = text; *t != '\0'; ++t) {
        size_t k = 0;
        while (k < n && t[k] != '\0' && upper(static_cast<uint8_t>(t[k])) == static_cast<uint8_t>(wanted[k])) ++k;
        if (k == n) return true;
    }
    return n == 0;
}

}  // namespace

int wildmatch(const char* pattern, const char* text) {
    if (pattern == nullptr || text == nullptr) return 0;
    if (pattern[0] == '*' && pattern[1] != '\0') return contains(text, pattern + 1) ? 1 : 0;
    for (;; ++pattern) {
        char p = *pattern;
        if (p == '*') return 1;
        if (p == '\0') return *text == '\0' ? 1 : 0;
        if (p == '?') {
            if (*text != '\0') ++text;
            continue;
        }
        if (upper(static_cast<uint8_t>(*text)) != static_cast<uint8_t>(p)) return 0;
        ++text;
    }
}
