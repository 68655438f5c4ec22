// The disk-marking screen: the disk names in columns of 13 characters, one
// page at a time, a cursor moved over them, a mark toggled on each (marked
// names stand in the highlight attribute), the list sorted by name, free
// space or date indexed, and W (write) or A (abort) to leave.
//
// The cursor always stands on a disk, except on the empty grid of a
// database without disks.
#include <algorithm>

#include "console/console.h"
#include "core/catalog.h"
#include "reports/qsortidx.h"
#include "reports/vollist.h"
#include "split/split.h"

namespace {

constexpr int COLUMN_WIDTH = 13;

constexpr const char* HELP = "Space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort";
constexpr const char* SORT_QUESTION =
    "\nEnter sort option, 0 = volume name\n"
    "                   1 = decreasing free space\n"
    "                   2 = date indexed, most recent first: ";

struct Grid {
    uint16_t* sortidx;
    uint16_t* marks;
    int columns;   // K, columns per page
    int rows;      // E, entries per column
    int start;     // g, list position of the page's first entry
    int x, y;      // the cursor
    VolumeOrder order = VolumeOrder::name;   // the disks' order, kept while the screen is up

    int page() const { return columns * rows; }
    int position(int cx, int cy) const { return start + cx * rows + cy; }
    bool holds(int cx, int cy) const {
        return cx >= 0 && cx < columns && cy >= 0 && cy < rows && position(cx, cy) < cat.nv;
    }
    // The last row of column cx that holds an entry, 0 when none does.
    int lastrow(int cx) const { return std::clamp(static_cast<int>(cat.nv) - 1 - position(cx, 0), 0, rows - 1); }
    // The rightmost column that holds an entry in row cy, 0 when none does.
    int rightmost(int cy) const {
        for (int cx = columns - 1; cx > 0; --cx)
            if (holds(cx, cy)) return cx;
        return 0;
    }
};

// The one grid being shown, for the redraw of a lost screen.
Grid* shown = nullptr;

void drawname(const Grid& grid, int cx, int cy) {
    uint16_t disk = grid.sortidx[grid.position(cx, cy)];
    scrgoto(cx * COLUMN_WIDTH, cy, To::screen);
    if (grid.marks[disk])
        scrfieldhl(DISKNAME_LEN, cat.disks[disk].name);
    else
        scrfield(DISKNAME_LEN, cat.disks[disk].name, To::screen);
}

void drawpage(Grid& grid, int start) {
    grid.start = start;
    scrclear(To::screen);
    scrattr(Attr::normal);
    for (int cx = 0; cx < grid.columns; ++cx)
        for (int cy = 0; cy < grid.rows && grid.holds(cx, cy); ++cy) drawname(grid, cx, cy);
    putmsg(HELP, MSG_BOTTOM | MSG_QUIET | MSG_NOWAIT);
    scrattr(Attr::normal);
}

void sortdisks(const Grid& grid) {
    scrputs("Sorting...", To::screen);
    conflush();
    for (uint16_t i = 0; i < cat.nv; ++i) grid.sortidx[i] = i;
    sortvolumes(grid.sortidx, cat.nv, grid.order);
}

// The order asked for, the one in force offered as the default.
void askorder(Grid& grid) {
    int32_t option = 0;
    do {
        scrclrlines(con.rows - 5, con.rows - 1);
        scrputhl(SORT_QUESTION);
        option = getnum(static_cast<int32_t>(grid.order));
    } while (option < 0 || option > 2);
    grid.order = static_cast<VolumeOrder>(option);
}

void lastentry(Grid& grid) {
    grid.x = grid.rightmost(0);
    grid.y = grid.lastrow(grid.x);
}

// Space: toggles the disk under the cursor and moves on down the columns.
void toggle(Grid& grid) {
    if (!grid.holds(grid.x, grid.y)) return;
    uint16_t& mark = grid.marks[grid.sortidx[grid.position(grid.x, grid.y)]];
    mark = mark ? 0 : 1;
    drawname(grid, grid.x, grid.y);
    if (grid.holds(grid.x, grid.y + 1)) {
        ++grid.y;
        return;
    }
    grid.y = 0;
    grid.x = grid.holds(grid.x + 1, 0) ? grid.x + 1 : 0;
}

// Acts on one key; false when the key leaves the screen.
bool act(Grid& grid, uint16_t key) {
    switch (key) {
        case KEY_HOME: grid.x = grid.y = 0; break;
        case KEY_UP: grid.y = grid.y > 0 ? grid.y - 1 : grid.lastrow(grid.x); break;
        case KEY_DOWN: grid.y = grid.holds(grid.x, grid.y + 1) ? grid.y + 1 : 0; break;
        case KEY_LEFT: grid.x = grid.x > 0 ? grid.x - 1 : grid.rightmost(grid.y); break;
        case KEY_RIGHT: grid.x = grid.holds(grid.x + 1, grid.y) ? grid.x + 1 : 0; break;
        case KEY_END: grid.y = grid.lastrow(grid.x); break;
        case KEY_CTRL_LEFT: grid.x = 0; break;
        case KEY_CTRL_RIGHT: grid.x = grid.rightmost(grid.y); break;
        case KEY_CTRL_END: lastentry(grid); break;
        case KEY_PGUP:
            if (grid.start >= grid.page()) drawpage(grid, grid.start - grid.page());
            grid.x = grid.y = 0;
            break;
        case KEY_PGDN:
            if (grid.start + grid.page() < cat.nv) {
                drawpage(grid, grid.start + grid.page());
                grid.x = grid.y = 0;
            } else {
                lastentry(grid);
            }
            break;
        case ' ': toggle(grid); break;
        case 'S':
        case 's':
            askorder(grid);
            sortdisks(grid);
            drawpage(grid, 0);
            break;
        case 'W':
        case 'w':
        case 'A':
        case 'a': return false;
        default: break;
    }
    return true;
}

void showcursor(const Grid& grid) {
    scrgoto(grid.x * COLUMN_WIDTH, grid.y, To::screen);
    scrcursor(To::screen);
}

}  // namespace

MarkEnd markdisks(uint16_t* sortidx, uint16_t* marks) {
    Grid grid{sortidx, marks, std::max(con.columns / COLUMN_WIDTH, 1), std::max(con.rows - 1, 1), 0, 0, 0};
    sortdisks(grid);
    std::fill(marks, marks + cat.nv, uint16_t{0});
    drawpage(grid, 0);
    shown = &grid;
    // A terminal that changed size under the DOS-calls screen gets the page
    // back whole.
    con.redraw = [] {
        drawpage(*shown, shown->start);
        showcursor(*shown);
    };
    uint16_t key = 0;
    do {
        showcursor(grid);
        key = getkey();
    } while (act(grid, key));
    con.redraw = nullptr;
    shown = nullptr;
    if (key == 'W' || key == 'w') return MarkEnd::write;
    scrclear(To::screen);
    return MarkEnd::abort;
}
