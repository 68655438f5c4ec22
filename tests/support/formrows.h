// Expected screens for the tests of the comment form, unit and whole
// program alike: a row built from texts at their columns, and the key help
// as it reads on the IBM PC layout.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace formrows {

// A screen row made of texts at their columns, blanks between them.
inline std::string place(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row;
    for (const auto& [column, text] : texts) {
        if (row.size() < static_cast<size_t>(column)) row.resize(static_cast<size_t>(column), ' ');
        row.replace(static_cast<size_t>(column), text.size(), text);
    }
    return row;
}

// Rows 15 to 21 of the form with the key help shown.
constexpr const char* HELP_IBM[7] = {
    "PF 1 - copy comment                     PF 2 - delete comment",
    "PF 3 - copy category                    PF 4 - delete category",
    "PF 5 - copy both                        PF 6 - change search direction",
    "PF 7 - skip to next                     PF 8 - view file",
    "PF 9 - add comment and advance          PF10 - return to main menu",
    "ENTER  - comment/category toggle        INSERT  - insert/overtype toggle",
    "Alt-PF1 - toggle help                   Ctrl-END - delete to end",
};

}  // namespace formrows
