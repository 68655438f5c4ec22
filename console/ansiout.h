// The screen's cells and the DOS-calls mode's output onto them. On a PC the
// DOS console driver writes into the same text video memory that the direct
// modes store cells into, so a change of screen mode keeps what the screen
// shows. Here mode 0 is a byte stream for the terminal, and every piece of it
// also has its effect on host::textbuffer() the way the terminal has it: 80
// columns, a character in the last column wraps before the next one, a line
// feed on the bottom row scrolls, blanks take the colours of the last SGR. A
// switch to a direct mode then shows what the terminal showed, and mode 0
// goes on over a direct mode's screen knowing what is on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "host/video.h"

// A mode number other than the two direct ones (a damaged configuration
// file) works as mode 0 rather than writing into a buffer nobody shows.
inline bool directmode() { return con.mode == ScreenMode::mono || con.mode == ScreenMode::colour; }

// The cells, sized to the rows. When the screen mode has changed since the
// last call, everything the old mode wrote reaches the terminal first.
host::TextBuffer& screencells();

// One piece of mode-0 output: built up, then sent to the terminal when it
// goes out of scope.
class AnsiOut {
public:
    AnsiOut();
    ~AnsiOut();
    AnsiOut(const AnsiOut&) = delete;
    AnsiOut& operator=(const AnsiOut&) = delete;

    // A character of text: a line feed starts a new line, any other byte
    // shows its code-page-437 glyph (control bytes are never acted on).
    void text(uint8_t c);
    // Any byte as its glyph, a line feed included.
    void glyph(uint8_t c);
    // A run of bytes, each as its glyph: what glyph() does for each, done
    // a row of cells at a time.
    void glyphs(std::string_view run);
    // The SGR sequence of attribute 0 normal, 1 highlight or 2 status.
    void attribute(Attr which);
    void newline();                      // CR LF
    void cr();
    void backspace();
    void eraseline();                    // ESC[K
    void clearscreen();                  // ESC[H ESC[2J
    void moveto(int column, int row);    // ESC[row;colH, 0-based
    // Text that reached the terminal by another road (a report on standard
    // output, shown the same way): only its effect on the cells.
    void shown(std::string_view text);

private:
    void put(uint8_t c);
    void carriage();   // to column 0
    void linefeed();   // a row down, scrolling on the bottom one
    uint16_t blank() const { return static_cast<uint16_t>(cells_.streamattr * 256 + 0x20); }

    std::string bytes_;
    host::TextBuffer& cells_;
};
