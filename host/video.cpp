#include "host/video.h"

#include <algorithm>
#include <cstdio>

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
    for (uint32_t i = 0; i < count; ++i) store(pos + 2 * i, static_cast<uint8_t>(blank & 0xFF), static_cast<uint8_t>(blank >> 8));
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

std::string repaint(const TextBuffer& now, ShownScreen& shown) {
    std::string out;
    bool mono = now.mode == 1;
    bool whole = shown.cells.size() != now.cells.size() || shown.mode != now.mode;
    if (whole) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        shown.cells.assign(now.cells.size(), 0);
        shown.mode = now.mode;
    }
    int current_attr = -1;
    int at_row = -1, at_col = -1;   // where the terminal's cursor stands
    int rows = shown.rows > 0 ? std::min(shown.rows, now.rows()) : now.rows();
    int columns = shown.columns > 0 ? std::min(shown.columns, VIDEO_COLUMNS) : VIDEO_COLUMNS;
    char move[24];
    for (size_t i = 0; i + 1 < now.cells.size(); i += 2) {
        if (!whole && now.cells[i] == shown.cells[i] && now.cells[i + 1] == shown.cells[i + 1]) continue;
        int row = static_cast<int>(i / ROW_BYTES), col = static_cast<int>(i % ROW_BYTES) / 2;
        if (row >= rows || col >= columns) continue;
        if (row != at_row || col != at_col) {
            std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, col + 1);
            out += move;
        }
        uint8_t ch = now.cells[i], attr = now.cells[i + 1];
        if (mono && mono_invisible(attr)) ch = ' ';
        if (attr != current_attr) {
            out += attribute_sgr(attr, mono);
            current_attr = attr;
        }
        append_glyph(out, ch);
        shown.cells[i] = now.cells[i];
        shown.cells[i + 1] = now.cells[i + 1];
        at_row = row;
        at_col = col + 1;
        // The last column leaves the cursor in the terminal's pending-wrap
        // state; say where the next cell goes instead of trusting it.
        if (at_col >= columns) at_row = -1;
    }
    if (current_attr >= 0) out += "\x1b[0m";
    int cursor_row = now.cursor / VIDEO_COLUMNS, cursor_col = now.cursor % VIDEO_COLUMNS;
    if (rows > 0 && cursor_row >= rows) cursor_row = rows - 1;
    if (cursor_col >= columns) cursor_col = columns - 1;
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", cursor_row + 1, cursor_col + 1);
    out += move;
    return out;
}

}  // namespace host
