/*
 * Turns typed path text into a list of components, with one loop, add_parts, doing the work for
 * drive paths, home paths and plain host paths. The callers settle the prefix and whether ".." may
 * climb past the top. A false result can leave the output partly filled.
 */
#include "host/dospath.h"

#include <cstdlib>

#include "host/ascii.h"

namespace host {

static bool is_separator(char c) { return c == '\\' || c == '/'; }

bool same_name_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Applies the components of `text` from `start` to `parts`. With `rooted`,
// a `..` at the top is refused; otherwise it is kept as a component.
static bool add_parts(const std::string& text, size_t start, bool rooted,
                      std::vector<std::string>& parts) {
    size_t i = start;
    // The <= lets an empty text or a trailing separator give one last empty part, which is
    // skipped.
    while (i <= text.size()) {
        size_t end = i;
        while (end < text.size() && !is_separator(text[end])) ++end;
        std::string part = text.substr(i, end - i);
        if (part.empty() || part == ".") {
            // nothing: doubled separators and "." stay where they are
        } else if (part == "..") {
            // A kept ".." is never popped by the next one: unrooted "A/../../B" drops A, then
            // gives "..", "B".
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (rooted) return false;
            else parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        i = end + 1;
    }
    return true;
}

bool host_absolute(std::string_view text) {
    return text.starts_with('/') || text.starts_with("~/");
}

bool split_dospath(const std::string& text, DosPath& out) {
    out = DosPath{};
    if (text.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return false;
        out.absolute = true;
        // The rest is applied on top of the home components, so with HOME "/home/u", "~/../x"
        // gives "home", "x"; only climbing above "/" fails.
        return add_parts(home, 0, true, out.parts) && add_parts(text, 2, true, out.parts);
    }
    if (text.size() >= 2 && text[1] == ':') {
        char letter = upper(text[0]);
        if (letter < 'A' || letter > 'Z') return false;
        out.drive = letter;
        // "C:GAMES" and "C:\GAMES" give the same parts, and absolute stays false for both.
        return add_parts(text, 2, true, out.parts);
    }
    out.absolute = !text.empty() && is_separator(text[0]);
    return add_parts(text, 0, out.absolute, out.parts);
}

bool split_below_root(const std::string& text, std::vector<std::string>& parts) {
    parts.clear();
    return add_parts(text, 0, true, parts);
}

}  // namespace host
