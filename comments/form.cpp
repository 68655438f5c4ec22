#include "comments/form.h"

#include <cstdio>
#include <cstring>

#include "comments/fieldedit.h"
#include "console/console.h"
#include "core/catalog.h"
#include "reports/entries.h"

namespace form {

namespace {

constexpr int SCREEN_COLUMNS = 80;
constexpr int TITLE_COLUMN = 14;
constexpr int WARNING_COLUMN = 34;
constexpr int LOW_MEMORY = 4096;
constexpr int DISK_ROW = 2, DISK_COLUMN = 9;
constexpr int NAME_COLUMN = 34, LIBRARY_COLUMN = 47;
constexpr int SUBDIR_ROW = 3, SUBDIR_COLUMN = 15;
constexpr int COPY_ROW = 5;
constexpr int DIRECTION_COLUMN = 44, INSERT_COLUMN = 67;

// The help entries, in the order of the keys as the program numbers them
// (PF1 to PF5, then PF6 to PF10).
constexpr const char* KEYHELP[10] = {
    " - copy comment",   " - delete comment",          " - copy category", " - delete category",
    " - copy both",      " - change search direction", " - skip to next",  " - view file",
    " - add comment and advance", " - return to main menu",
};
constexpr const char* OTHERKEYS[2][2] = {
    {"ENTER  - comment/category toggle", "INSERT  - insert/overtype toggle"},
    {"Alt-PF1 - toggle help", "Ctrl-END - delete to end"},
};

// Pads `text` with blanks to `width` columns.
void padded(const char* text, int width) {
    scrputs(text, To::screen);
    int n = static_cast<int>(std::strlen(text));
    if (n < width) scrspaces(static_cast<int16_t>(width - n), To::screen);
}

void keyentry(int key, int item, int width) {
    char number[8];
    std::snprintf(number, sizeof number, "PF%2d", key);
    scrputs(number, To::screen);
    padded(KEYHELP[item], width);
}

void keyhelp() {
    scrgoto(0, HELP_ROW, To::screen);
    screol(To::screen);
    // On the IBM PC layout the keys count down two columns: the physical
    // keys PF1 and PF2 stand side by side and do copy and delete comment.
    for (int row = 0; row < 5; ++row) {
        scrgoto(0, HELP_ROW + 1 + row, To::screen);
        int left = con.pfibm ? 2 * row + 1 : row + 1;
        int right = con.pfibm ? 2 * row + 2 : row + 6;
        keyentry(left, 2 * row, 36);
        keyentry(right, 2 * row + 1, 0);
        screol(To::screen);
    }
    for (int row = 0; row < 2; ++row) {
        scrgoto(0, HELP_ROW + 6 + row, To::screen);
        padded(OTHERKEYS[row][0], 40);
        scrputs(OTHERKEYS[row][1], To::screen);
        screol(To::screen);
    }
    scrclrlines(HELP_ROW + 8, HELP_LAST);
}

// Outside text at a place, cut to `most` characters, the row cleared after it.
void value(int column, int row, const char* text, size_t most) {
    char shown[SCREEN_COLUMNS + 1];
    size_t n = text != nullptr ? strnlen(text, most) : 0;
    std::memcpy(shown, text != nullptr ? text : "", n);
    shown[n] = '\0';
    scrgoto(column, row, To::screen);
    scrname(shown, To::screen);
    screol(To::screen);
}

}  // namespace

void drawhelp(bool macrotable) {
    scrattr(Attr::normal);
    if (macrotable) kbmacros(MacroMode::table);
    else keyhelp();
    scrattr(Attr::highlight);
}

void drawstatus(int direction, bool insert) {
    scrattr(Attr::status);
    scrgoto(DIRECTION_COLUMN, con.rows - 1, To::screen);
    scrputs(direction > 0 ? " Searching  forward " : " Searching backward ", To::screen);
    scrgoto(INSERT_COLUMN, con.rows - 1, To::screen);
    scrputs(insert ? " INSERT  ON " : " INSERT OFF ", To::screen);
    scrattr(Attr::highlight);
}

void drawscreen(bool macrotable, int direction, bool insert) {
    scrattr(Attr::normal);
    scrclear(To::screen);
    scrgoto(TITLE_COLUMN, 0, To::screen);
    scrputs("Add comments menu\n\nDisk id:             File name:\nSubdirectory:\n", To::screen);
    scrnewline(To::screen);
    scrputs("Copy buffer:\n\n\nCurrent file:\n\n\nNew comment:\n   category:", To::screen);
    drawhelp(macrotable);
    drawstatus(direction, insert);
}

void drawtext(int column, int row, const char* text) { value(column, row, text, TEXTMAX); }

void drawfile(uint16_t index, const char* copycomment, const char* copycategory) {
    scrattr(Attr::highlight);
    scrgoto(WARNING_COLUMN, 0, To::screen);
    int32_t left = memleft();
    if (left < LOW_MEMORY) {
        std::snprintf(msgbuf, sizeof msgbuf, "Warning, only %ld bytes of core left", static_cast<long>(left));
        scrputs(msgbuf, To::screen);
    }
    screol(To::screen);

    const filerec& f = cat.files[index];
    // The disk's name is followed by the file name's label on its row.
    scrgoto(DISK_COLUMN, DISK_ROW, To::screen);
    scrfield(DISKNAME_LEN, diskname(index), To::screen);
    char name[sizeof f.name + sizeof f.ext + 1];
    std::snprintf(name, sizeof name, "%s.%s", f.name, f.ext);
    value(NAME_COLUMN, DISK_ROW, name, sizeof name);
    if (ismember(f)) {
        const filerec& lib = cat.files[libfile(index)];
        char library[sizeof name + 2];
        std::snprintf(library, sizeof library, "[%s.%s]", lib.name, lib.ext);
        value(LIBRARY_COLUMN, DISK_ROW, library, sizeof library);
    }
    // A path longer than the row would run over the rows below it.
    value(SUBDIR_COLUMN, SUBDIR_ROW, dirpath(owndir(index)), SCREEN_COLUMNS - SUBDIR_COLUMN);
    drawtext(VALUE_COLUMN, COPY_ROW, copycomment);
    drawtext(VALUE_COLUMN, COPY_ROW + 1, copycategory);
    drawtext(VALUE_COLUMN, CURRENT_ROW, f.comment);
    drawtext(VALUE_COLUMN, CURRENT_ROW + 1, f.category);
}

}  // namespace form
