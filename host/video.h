// The text video memory of the direct screen modes: rows x 80 cells of two
// bytes (character, attribute) addressed by byte offset, the cursor-location
// register (mode 0 keeps the cells in step with what it writes), and the
// repaint that brings a terminal in line with it by sending only the cells
// that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr int VIDEO_COLUMNS = 80;
constexpr int ROW_BYTES = VIDEO_COLUMNS * 2;

struct TextBuffer {
    std::vector<uint8_t> cells;   // rows * 160 bytes
    uint16_t cursor = 0;          // cursor-location register: a cell index
    int mode = 0;                 // 0 nothing shown, 1 monochrome, 2 colour adapter
    // While mode 0 writes its byte stream on the terminal the cells follow
    // it (as the DOS console driver writes into this very memory), the
    // cursor being the terminal's. These are the rest of the terminal's
    // state: the attribute of the last SGR it was sent, and whether the
    // cursor stands past the last column, the next character wrapping.
    uint8_t streamattr = 0x07;
    bool wrap = false;

    int rows() const { return static_cast<int>(cells.size() / ROW_BYTES); }
    // Makes it `rows` rows, keeping what fits and filling new rows with blank.
    void resize(int rows, uint16_t blank);
    // Stores are bounds-checked: a position past the end stores nothing.
    void store(uint32_t pos, uint8_t ch, uint8_t attr);
    void fill(uint32_t pos, uint32_t count, uint16_t blank);
    // Moves every row but the first one row up and blanks the last.
    void scrollup(uint16_t blank);
};
TextBuffer& textbuffer();

// What the terminal shows of a text buffer, so that a repaint sends only
// the difference.
struct ShownScreen {
    std::vector<uint8_t> cells;   // empty: unknown, the next repaint is whole
    int mode = 0;
    // The terminal's size (0: as large as the buffer). Cells beyond it are
    // not sent: on a smaller terminal they would wrap onto the next row
    // and scroll the whole picture away.
    int rows = 0, columns = 0;
    void forget() { cells.clear(); }
};

// The terminal bytes that turn `shown` into `now` (and update `shown`):
// changed cells as their code-page-437 glyphs in the colours or looks of
// the adapter, then the cursor at the register's cell.
std::string repaint(const TextBuffer& now, ShownScreen& shown);
// The SGR sequence for an attribute byte on the colour or the monochrome
// adapter.
std::string attribute_sgr(uint8_t attr, bool mono);

}  // namespace host
