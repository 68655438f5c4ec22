// DOS-style path names taken apart: the drive letter, and the components
// below it with `.` and `..` already applied. Both `\` and `/` separate.
//
// A name without a drive letter is a path on this machine. One that begins
// with `/` or `~/` (the home directory) is a full path: it stands on its own
// and takes neither drive nor directory from the name it is typed over.
// Any other name is relative to the working directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DosPath {
    char drive = 0;                  // 'A'..'Z', or 0 for a host path
    bool absolute = false;           // a host path that starts at '/'
    std::vector<std::string> parts;  // components, in order
};

// True for a full path on this machine: `/...` or `~/...`.
bool host_absolute(std::string_view text);

// Splits `text`; a leading `~/` stands for the home directory ($HOME, which
// must be a full path, else the name is invalid). With a drive letter, or
// for the parts of a drive path given without one (`below_drive`), a `..`
// that would climb above the drive's root makes the path invalid: false. A
// host path keeps its leading `..` components (they are the host's
// business).
bool split_dospath(const std::string& text, DosPath& out);
// Only the part below a drive's root ("\GAMES\CHESS", "GAMES/CHESS").
bool split_below_root(const std::string& text, std::vector<std::string>& parts);

// ASCII case-insensitive equality (DOS names have no case; bytes 80h-FFh
// are compared as they are).
bool same_name_nocase(const std::string& a, const std::string& b);

// The entry named `want` among `entries` (anything with a `name`): an exact
// match first, else one that differs only in case; null when none.
template <typename Item>
const Item* pick_by_name(const std::vector<Item>& entries, const std::string& want) {
    for (const Item& e : entries)
        if (e.name == want) return &e;
    for (const Item& e : entries)
        if (same_name_nocase(e.name, want)) return &e;
    return nullptr;
}

}  // namespace host
