#include "host/video.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/cp437.h"

namespace host {

TextBuffer& textbuffer() {
    static TextBuffer buffer;
    return buffer;
}

void TextBuffer::resize(int newrows, uint16_t blank) {
    size_t old = cells.size();
    cells.resize(static_cast<size_t>(std::max(newrows, 0)) * ROW_BYTES);
    for (size_t i = old; i + 1 < cells.size(); i += 2) {
        cells[i] = static_cast<uint8_t>(blank & 0xFF);
        cells[i + 1] = static_cast<uint8_t>(blank >> 8);
    }
}

void TextBuffer::store(uint32_t pos, uint8_t ch, uint8_t attr) {
    if (pos % 2 != 0 || pos + 1 >= cells.size()) return;
    cells[pos] = ch;
    cells[pos + 1] = attr;
}

void TextBuffer::fill(uint32_t pos, uint32_t count, uint16_t blank) {
    if (pos % 2 != 0 || pos >= cells.size()) return;
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(cells.size(), pos + uint64_t{count} * 2));
    const uint32_t bytes = (end - pos) & ~1u;
    if (bytes == 0) return;
    // One cell, then what is filled so far copied after itself: a screen
    // is cleared in a dozen copies rather than two thousand stores.
    uint8_t* first = cells.data() + pos;
    first[0] = static_cast<uint8_t>(blank & 0xFF);
    first[1] = static_cast<uint8_t>(blank >> 8);
    for (uint32_t done = 2; done < bytes; done *= 2) std::memcpy(first + done, first, std::min(done, bytes - done));
}

void TextBuffer::scrollup(uint16_t blank) {
    if (cells.size() < ROW_BYTES) return;
    std::copy(cells.begin() + ROW_BYTES, cells.end(), cells.begin());
    fill(static_cast<uint32_t>(cells.size() - ROW_BYTES), VIDEO_COLUMNS, blank);
}

namespace {

// ANSI colour number of the adapter's blue 1, green 2, red 4 bits.
int ansi_colour(int bits) { return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0); }

// The monochrome adapter shows black-on-black as nothing.
bool mono_invisible(uint8_t attr) { return (attr & 0x77) == 0; }

}  // namespace

std::string attribute_sgr(uint8_t attr, bool mono) {
    std::string sgr = "\x1b[0";
    if (mono) {
        int fg = attr & 7, bg = (attr >> 4) & 7;
        if (mono_invisible(attr)) return sgr + "m";
        if (attr & 0x08) sgr += ";1";
        if (fg == 1) sgr += ";4";
        if (fg == 0 && bg == 7) sgr += ";7";
        if (attr & 0x80) sgr += ";5";
        return sgr + "m";
    }
    char codes[32];
    int fg = ansi_colour(attr & 7), bg = ansi_colour((attr >> 4) & 7);
    std::snprintf(codes, sizeof codes, ";%d;%d", (attr & 0x08) ? 90 + fg : 30 + fg, 40 + bg);
    sgr += codes;
    if (attr & 0x80) sgr += ";5";
    return sgr + "m";
}

namespace {

// A cell that shows nothing but its background.
bool blank_cell(uint8_t ch, uint8_t attr, bool mono) { return ch == ' ' || ch == 0 || (mono && mono_invisible(attr)); }

// What an erase sequence leaves in a cell when `attr`'s SGR is in force (the
// terminal fills erased cells with the background colour in force), as a
// number that is the same for attributes whose blank cells look alike; -1
// when erasing would not show what a blank cell of that attribute shows
// (blinking, and on the monochrome adapter underlined or reversed cells).
int erase_look(uint8_t attr, bool mono) {
    if (mono && mono_invisible(attr)) return 0;
    if (attr & 0x80) return -1;
    if (!mono) return (attr >> 4) & 7;
    int fg = attr & 7, bg = (attr >> 4) & 7;
    return fg == 1 || (fg == 0 && bg == 7) ? -1 : 0;
}

std::string cursor_to(int row, int col) {
    char move[32];
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, col + 1);
    return move;
}

std::string csi_count(int n, char final) {
    char seq[16];
    if (n == 1) std::snprintf(seq, sizeof seq, "\x1b[%c", final);
    else std::snprintf(seq, sizeof seq, "\x1b[%d%c", n, final);
    return seq;
}

// Writes the cells of `now` that differ from `shown` (and updates it),
// reaching each by the shortest way from where the terminal's cursor stands:
// an absolute move, line feeds, carriage return, backspaces, a forward move,
// or the unchanged cells in between written again. Runs of blank cells are
// erased instead of written where that is shorter.
class Painter {
public:
    struct Area {
        int rows, columns;   // the part of the buffer the terminal shows
        bool mono;
        bool size_known;     // line feeds cannot scroll: the bottom row is known
        bool line_erase;     // the terminal is no wider than the buffer: EL stops at its edge
    };
    Painter(const TextBuffer& now, std::vector<uint8_t> shown, const Area& area)
        : now_(now.cells.data()), shown_(std::move(shown)), area_(area) {}

    std::string out;
    int attr = -1;   // the attribute whose SGR is in force, -1 for none of ours
    // The cursor: row -1 when unknown; a column at or past the last one is
    // the pending-wrap state (or beyond the buffer on a wider terminal),
    // from which only a carriage return or an absolute move is certain.
    int row = -1, col = 0;

    const std::vector<uint8_t>& shown() const { return shown_; }
    // Nothing is known of what the terminal shows: every cell is sent.
    void forget() {
        for (size_t i = 0; i < shown_.size(); i += 2) shown_[i] = static_cast<uint8_t>(~now_[i]);
    }

    void paint() {
        for (int r = 0; r < area_.rows; ++r) {
            int plain_until = 0;   // a run found not worth erasing ends here
            for (int c = 0; c < area_.columns; ++c) {
                if (!changed(r, c)) continue;
                if (c >= plain_until) {
                    int erased = erase_from(r, c, plain_until);
                    if (erased > 0) {
                        c += erased - 1;
                        continue;
                    }
                }
                moveto(r, c, at(r, c));
                put(r, c);
            }
        }
    }

private:
    size_t index(int r, int c) const { return static_cast<size_t>(r) * ROW_BYTES + static_cast<size_t>(c) * 2; }
    uint8_t ch(int r, int c) const { return now_[index(r, c)]; }
    uint8_t at(int r, int c) const { return now_[index(r, c) + 1]; }
    bool changed(int r, int c) const {
        const uint8_t* n = now_ + index(r, c);
        const uint8_t* s = shown_.data() + index(r, c);
        return n[0] != s[0] || n[1] != s[1];
    }
    void mark(int r, int c) {
        size_t i = index(r, c);
        shown_[i] = now_[i];
        shown_[i + 1] = now_[i + 1];
    }
    // attribute_sgr, made once per attribute.
    const std::string& sgr(uint8_t a) const {
        std::string& made = sgr_[a];
        if (made.empty()) made = attribute_sgr(a, area_.mono);
        return made;
    }

    // The bytes of cell (r, c) as written with `pen` in force; updates pen.
    void glyph(std::string& to, int& pen, int r, int c) const {
        uint8_t a = at(r, c), g = ch(r, c);
        if (area_.mono && mono_invisible(a)) g = ' ';
        if (a != pen) {
            to += sgr(a);
            pen = a;
        }
        append_glyph(to, g);
    }

    void put(int r, int c) {
        glyph(out, attr, r, c);
        mark(r, c);
        col = c + 1;
    }

    // Along row r from column `from` to column `to` (from <= to): a forward
    // move, or the cells in between written again when they are all as
    // shown and that is shorter. Appends to `way`, updates `pen`.
    void forward(std::string& way, int& pen, int r, int from, int to, uint8_t next) const {
        if (from == to) return;
        std::string move = csi_count(to - from, 'C');
        if (to - from <= static_cast<int>(move.size())) {
            std::string cells;
            int cells_pen = pen;
            bool same = true;
            for (int c = from; c < to && same; ++c) {
                same = !changed(r, c);
                glyph(cells, cells_pen, r, c);
            }
            auto sgr_after = [&](int p) { return p == next ? 0 : sgr(next).size(); };
            if (same && cells.size() + sgr_after(cells_pen) < move.size() + sgr_after(pen)) {
                way += cells;
                pen = cells_pen;
                return;
            }
        }
        way += move;
    }

    // Puts the cursor on (r, c) the shortest way; `next` is the attribute the
    // cell written there will need.
    void moveto(int r, int c, uint8_t next) {
        if (row == r && col == c) return;
        std::string best = cursor_to(r, c);
        int best_pen = attr;
        auto cost = [&](const std::string& way, int pen) {
            return way.size() + (pen == next ? 0 : sgr(next).size());
        };
        auto consider = [&](std::string way, int pen) {
            if (cost(way, pen) < cost(best, best_pen)) {
                best = std::move(way);
                best_pen = pen;
            }
        };
        if (row >= 0 && r >= row) {
            bool pending = col >= area_.columns;
            int down = r - row;
            if (down == 0 || (area_.size_known && down <= 4)) {
                std::string feeds(static_cast<size_t>(down), '\n');
                // From the start of the row.
                std::string way = pending || down == 0 ? "\r" + feeds : feeds + "\r";
                int pen = attr;
                forward(way, pen, r, 0, c, next);
                consider(way, pen);
                if (!pending) {
                    way = feeds;
                    pen = attr;
                    if (c >= col) forward(way, pen, r, col, c, next);
                    else if (col - c <= 4) way.append(static_cast<size_t>(col - c), '\b');
                    else way += cursor_to(r, c);
                    consider(way, pen);
                }
            }
        }
        out += best;
        attr = best_pen;
        row = r;
        col = c;
    }

    // At a changed blank cell (r, c): erases the run of blanks that look
    // alike from there when that is shorter than writing its changed cells.
    // The count of cells taken care of; 0 when nothing was erased, with
    // `plain_until` the end of a run that was looked at (what is left of it
    // is not worth erasing either).
    int erase_from(int r, int c, int& plain_until) {
        int look = erase_look(at(r, c), area_.mono);
        if (look < 0 || !blank_cell(ch(r, c), at(r, c), area_.mono)) return 0;
        int end = c, last_changed = c;
        while (end < area_.columns && blank_cell(ch(r, end), at(r, end), area_.mono) &&
               erase_look(at(r, end), area_.mono) == look) {
            if (changed(r, end)) last_changed = end;
            ++end;
        }
        int span = last_changed - c + 1;   // what writing would have to cover
        std::string erase;
        int covered;
        size_t after = 0;   // writing leaves the cursor past the run, erasing does not
        if (end == area_.columns && area_.line_erase) {
            erase = "\x1b[K";
            covered = end - c;
        } else {
            erase = csi_count(span, 'X');
            covered = span;
            if (last_changed + 1 < area_.columns) after = 3;
        }
        if (erase.size() + after >= static_cast<size_t>(span)) {
            plain_until = end;
            return 0;
        }
        uint8_t a = at(r, c);
        moveto(r, c, a);
        if (attr != a) {
            out += sgr(a);
            attr = a;
        }
        out += erase;
        for (int k = c; k < c + covered; ++k) mark(r, k);
        return covered;
    }

    const uint8_t* now_;           // the buffer's cells
    std::vector<uint8_t> shown_;
    Area area_;
    mutable std::array<std::string, 256> sgr_;
};

}  // namespace

std::string repaint(const TextBuffer& now, ShownScreen& shown) {
    std::string out;
    bool mono = now.mode == 1;
    bool whole = shown.cells.size() != now.cells.size() || shown.mode != now.mode;
    if (whole) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        shown.cells.assign(now.cells.size(), 0);
        shown.mode = now.mode;
    }
    Painter::Area area;
    area.rows = shown.rows > 0 ? std::min(shown.rows, now.rows()) : now.rows();
    area.columns = shown.columns > 0 ? std::min(shown.columns, VIDEO_COLUMNS) : VIDEO_COLUMNS;
    area.mono = mono;
    area.size_known = shown.rows > 0 && shown.columns > 0;
    // Erase sequences reach the terminal's edge: they are used only where
    // the terminal is no larger than the buffer, so that nothing beyond it
    // changes.
    area.line_erase = area.size_known && shown.columns <= VIDEO_COLUMNS;
    bool screen_erase = area.line_erase && shown.rows <= now.rows();

    Painter changes(now, shown.cells, area);
    if (whole) {
        changes.forget();
        changes.row = changes.col = 0;
    }
    changes.paint();
    Painter* best = &changes;

    // Or the whole screen erased in the blank that most cells show, and
    // then only what differs from that. Every cell that is not that blank
    // costs a byte at least after the erase: only a repaint longer than
    // that is worth trying to beat.
    std::optional<Painter> cleared;
    const size_t visible = static_cast<size_t>(area.rows * area.columns);
    if (screen_erase && changes.out.size() > 16) {
        const uint8_t* cells = now.cells.data();
        int counts[8] = {}, sample[8] = {};
        for (int r = 0; r < area.rows; ++r)
            for (int c = 0; c < area.columns; ++c) {
                const uint8_t* cell = cells + static_cast<size_t>(r) * ROW_BYTES + static_cast<size_t>(c) * 2;
                int look = erase_look(cell[1], mono);
                if (look < 0 || !blank_cell(cell[0], cell[1], mono)) continue;
                if (counts[look]++ == 0) sample[look] = cell[1];
            }
        int fill = static_cast<int>(std::max_element(counts, counts + 8) - counts);
        if (counts[fill] > 0 && changes.out.size() > visible - static_cast<size_t>(counts[fill]) + 16) {
            std::vector<uint8_t> after = shown.cells;
            for (int r = 0; r < area.rows; ++r)
                for (int c = 0; c < area.columns; ++c) {
                    size_t i = static_cast<size_t>(r) * ROW_BYTES + static_cast<size_t>(c) * 2;
                    bool looks = blank_cell(cells[i], cells[i + 1], mono) && erase_look(cells[i + 1], mono) == fill;
                    after[i] = looks ? cells[i] : ' ';
                    after[i + 1] = looks ? cells[i + 1] : static_cast<uint8_t>(sample[fill]);
                }
            cleared.emplace(now, std::move(after), area);
            cleared->attr = sample[fill];
            cleared->out = attribute_sgr(static_cast<uint8_t>(sample[fill]), mono) + "\x1b[2J";
            if (whole) cleared->row = cleared->col = 0;
            cleared->paint();
            if (cleared->out.size() < changes.out.size()) best = &*cleared;
        }
    }
    out += best->out;
    shown.cells = best->shown();
    if (best->attr >= 0) out += "\x1b[0m";
    int cursor_row = now.cursor / VIDEO_COLUMNS, cursor_col = now.cursor % VIDEO_COLUMNS;
    if (area.rows > 0 && cursor_row >= area.rows) cursor_row = area.rows - 1;
    if (cursor_col >= area.columns) cursor_col = area.columns - 1;
    out += cursor_to(cursor_row, cursor_col);
    return out;
}

}  // namespace host
