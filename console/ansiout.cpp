// Mode 0's bytes for the terminal and their effect on the cells (see
// ansiout.h), and the change of screen mode.
#include "console/ansiout.h"

#include <algorithm>
#include <cstdio>

#include "host/cp437.h"
#include "host/terminal.h"

namespace {

// Row counts beyond this cannot be addressed by a 16-bit byte position.
constexpr int MAX_ROWS = 400;
constexpr unsigned COLUMNS = host::VIDEO_COLUMNS;

}  // namespace

host::TextBuffer& screencells() {
    host::TextBuffer& video = host::textbuffer();
    int rows = std::clamp<int>(con.rows, 1, MAX_ROWS);
    if (video.rows() != rows) video.resize(rows, con.blank);
    int mode = directmode() ? static_cast<int>(con.mode) : 0;
    if (video.mode != mode) {
        // The old mode's output is shown its own way first: mode 0's bytes,
        // or the direct mode's last cells with the terminal's cursor at the
        // cursor register, which is where mode 0 then writes on.
        host::console().flush();
        video.mode = mode;
        video.wrap = false;
    }
    return video;
}

AnsiOut::AnsiOut() : cells_(screencells()) {
    // A direct mode may leave the cursor register past the last row.
    const unsigned size = static_cast<unsigned>(cells_.rows()) * COLUMNS;
    if (cells_.cursor >= size) cells_.cursor = static_cast<uint16_t>(size - COLUMNS + cells_.cursor % COLUMNS);
}

AnsiOut::~AnsiOut() {
    if (!bytes_.empty()) host::console().write(bytes_);
}

void AnsiOut::carriage() {
    cells_.wrap = false;
    cells_.cursor = static_cast<uint16_t>(cells_.cursor - cells_.cursor % COLUMNS);
}

void AnsiOut::linefeed() {
    if (cells_.cursor / COLUMNS + 1 >= static_cast<unsigned>(cells_.rows())) cells_.scrollup(blank());
    else cells_.cursor = static_cast<uint16_t>(cells_.cursor + COLUMNS);
}

void AnsiOut::put(uint8_t c) {
    if (cells_.wrap) {
        carriage();
        linefeed();
    }
    cells_.store(cells_.cursor * 2u, c, cells_.streamattr);
    if (cells_.cursor % COLUMNS == COLUMNS - 1) cells_.wrap = true;
    else ++cells_.cursor;
}

void AnsiOut::text(uint8_t c) {
    if (c == '\n') newline();
    else glyph(c);
}

void AnsiOut::glyph(uint8_t c) {
    host::append_glyph(bytes_, c);
    put(c);
}

void AnsiOut::glyphs(std::string_view run) {
    host::append_utf8(bytes_, run);
    const uint32_t end = static_cast<uint32_t>(cells_.cells.size());
    for (size_t i = 0; i < run.size();) {
        if (cells_.wrap) {
            carriage();
            linefeed();
        }
        const unsigned column = cells_.cursor % COLUMNS;
        const size_t n = std::min<size_t>(run.size() - i, COLUMNS - column);
        const uint32_t pos = cells_.cursor * 2u;
        const size_t room = pos < end ? (end - pos) / 2 : 0;
        uint8_t* cell = cells_.cells.data() + pos;
        const uint8_t attr = cells_.streamattr;
        const char* from = run.data() + i;
        for (size_t k = 0, m = std::min(n, room); k < m; ++k) {
            cell[2 * k] = static_cast<uint8_t>(from[k]);
            cell[2 * k + 1] = attr;
        }
        if (column + n == COLUMNS) {
            cells_.cursor = static_cast<uint16_t>(cells_.cursor + n - 1);
            cells_.wrap = true;
        } else {
            cells_.cursor = static_cast<uint16_t>(cells_.cursor + n);
        }
        i += n;
    }
}

void AnsiOut::shown(std::string_view text) {
    for (char c : text) {
        if (c != '\n') {
            put(static_cast<uint8_t>(c));
            continue;
        }
        carriage();
        linefeed();
    }
}

void AnsiOut::attribute(Attr which) {
    static constexpr unsigned codes[4][2] = {{0, 0}, {1, 1}, {5, 5}, {1, 5}};
    // The attribute's row of the colour table.
    const int row = static_cast<int>(which);
    unsigned kind = con.colortab[row] & 3;
    char seq[48];
    std::snprintf(seq, sizeof seq, "\x1b[0;%u;%u;3%u;4%um", codes[kind][0], codes[kind][1],
                  static_cast<unsigned>(con.colortab[4 + row] & 7), static_cast<unsigned>(con.colortab[8 + row] & 7));
    bytes_ += seq;
    // The same colour-table row gives the attribute byte.
    cells_.streamattr = attrbyte(row);
}

void AnsiOut::newline() {
    bytes_ += "\r\n";
    carriage();
    linefeed();
}

void AnsiOut::cr() {
    bytes_ += '\r';
    carriage();
}

void AnsiOut::backspace() {
    bytes_ += '\b';
    // A pending wrap is dropped and the cursor goes left from the last
    // column, as VT100-like terminals do.
    cells_.wrap = false;
    if (cells_.cursor % COLUMNS > 0) --cells_.cursor;
}

void AnsiOut::eraseline() {
    bytes_ += "\x1b[K";
    cells_.wrap = false;
    cells_.fill(cells_.cursor * 2u, COLUMNS - cells_.cursor % COLUMNS, blank());
}

void AnsiOut::clearscreen() {
    bytes_ += "\x1b[H\x1b[2J";
    cells_.wrap = false;
    cells_.cursor = 0;
    cells_.fill(0, static_cast<uint32_t>(cells_.rows()) * COLUMNS, blank());
}

void AnsiOut::moveto(int column, int row) {
    // The numbers go out unsigned, and the terminal keeps the cursor on the
    // screen: 0 counts as 1, anything beyond the edge as the edge.
    const unsigned r = static_cast<unsigned>(row + 1), c = static_cast<unsigned>(column + 1);
    char seq[32];
    std::snprintf(seq, sizeof seq, "\x1b[%u;%uH", r, c);
    bytes_ += seq;
    const unsigned rr = std::clamp(r, 1u, static_cast<unsigned>(cells_.rows()));
    const unsigned cc = std::clamp(c, 1u, COLUMNS);
    cells_.wrap = false;
    cells_.cursor = static_cast<uint16_t>((rr - 1) * COLUMNS + cc - 1);
}
