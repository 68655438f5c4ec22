// The screen of the comment form: where everything stands, the labels, the
// key help (or the macro table), the status line, and the values of the
// file shown. Labels and help are in the normal attribute, the status line
// in the status attribute, values in the highlight attribute, which each
// of these routines leaves current.
#pragma once

#include <cstdint>

namespace form {

constexpr int VALUE_COLUMN = 13;   // copy buffer, current file, new texts
constexpr int CURRENT_ROW = 8;     // the file's comment; its category is below
constexpr int COMMENT_ROW = 11;    // the new comment; the category is below
constexpr int CATEGORY_ROW = 12;
constexpr int HELP_ROW = 14;       // the help area, rows 14 to 23
constexpr int HELP_LAST = 23;

// The whole screen without the file's values: cleared, labels, help (the
// macro table when `macrotable`), status line.
void drawscreen(bool macrotable, int direction, bool insert);
void drawhelp(bool macrotable);
void drawstatus(int direction, bool insert);
// The file at table index `index`, and the copy buffer, on rows 0 to 9.
void drawfile(uint16_t index, const char* copycomment, const char* copycategory);
// A text from the catalogue or being typed, at `column` of `row`, cut to
// the 64 characters a comment holds, then the row cleared after it.
void drawtext(int column, int row, const char* text);

}  // namespace form
