// The console layer's screen side: the console state, the output routines
// of the three screen modes, the highlight markup, the attributes, putmsg
// and the console device's raw/cooked bookkeeping. Keys are in keys.cpp,
// line input in lineinput.cpp, the macros in macros.cpp and macroedit.cpp,
// the pager and the standard prompts in pager.cpp.
//
// Mode 0 writes a byte stream for the terminal through AnsiOut
// (ansiout.h): the layer's own escape sequences as they are, and every text
// character as its code-page-437 glyph, so that control bytes inside names
// or comments are shown, never acted on; the cells follow what it writes.
// Modes 1 and 2 store cells in host::textbuffer(), which the back end
// repaints onto the terminal.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/ansiout.h"
#include "console/console.h"
#include "host/terminal.h"
#include "host/video.h"

ConsoleState con;
volatile uint16_t brkflag = 0;
uint16_t abortflag = 0;
char msgbuf[512];
uint16_t screenlines = 0;

namespace {

void toreport(std::string_view text) {
    if (con.report != nullptr) {
        con.report(text);
        return;
    }
    // Standard output is the terminal's: keep it in order with the rest.
    host::console().report(text);
    if (!directmode()) AnsiOut().shown(text);
}

void store(uint8_t c, uint8_t attr) {
    screencells().store(con.pos, c, attr);
    con.pos = static_cast<uint16_t>(con.pos + 2);
}

// Block operations blank the colour adapter's picture while they run when
// snow is to be avoided; the register keeps the last value written.
void block_begin() {
    if (con.snow && con.mode == ScreenMode::colour) con.reg_modectl = con.displayoff;
}
void block_end() {
    if (con.snow && con.mode == ScreenMode::colour) con.reg_modectl = con.displayon;
    host::console().touched();
}

uint16_t length16(const char* text) { return static_cast<uint16_t>(std::strlen(text)); }

}  // namespace

void scrclear(To to) {
    if (to == To::report) return;
    con.menuonscreen = 0;
    con.msgarea = 0;
    con.pos = 0;
    if (!directmode()) {
        AnsiOut().clearscreen();
        return;
    }
    con.blank = static_cast<uint16_t>(con.attr * 256 + 0x20);
    block_begin();
    host::TextBuffer& video = screencells();
    video.fill(0, static_cast<uint32_t>(video.rows()) * host::VIDEO_COLUMNS, con.blank);
    block_end();
}

void screol(To to) {
    if (to == To::report) return;
    if (!directmode()) {
        AnsiOut().eraseline();
        return;
    }
    block_begin();
    screencells().fill(con.pos, host::VIDEO_COLUMNS - (con.pos % host::ROW_BYTES) / 2, con.blank);
    block_end();
}

void scrclrlines(int first, int last) {
    for (int r = first; r <= last && r < con.rows; ++r) {
        scrgoto(0, r, To::screen);
        screol(To::screen);
    }
    scrgoto(0, first, To::screen);
}

void scrcursor(To to) {
    if (to == To::report || !directmode()) return;
    con.reg_cursor = static_cast<uint16_t>(con.pos / 2);
    screencells().cursor = con.reg_cursor;
}

void scrcga(uint8_t modectl, uint8_t colorsel) {
    con.reg_colorsel = colorsel;
    con.reg_modectl = modectl;
}

void scrscroll(uint16_t n) {
    if (!directmode()) return;
    if (static_cast<uint32_t>(con.pos / 2) + n >= static_cast<uint32_t>(con.rows) * host::VIDEO_COLUMNS) {
        block_begin();
        screencells().scrollup(con.blank);
        block_end();
        con.pos = static_cast<uint16_t>(con.pos >= host::ROW_BYTES ? con.pos - host::ROW_BYTES : 0);
        con.menuonscreen = 0;
    }
    scrcursor(To::screen);
}

void scrspaces(int16_t n, To to) {
    // No spaces write nothing; a direct mode still scrolls at the end of the
    // screen, which the cells below do.
    if (n == 0 && (to == To::report || !directmode())) return;
    if (n >= 0) {
        if (to == To::report) {
            toreport(std::string(static_cast<size_t>(n), ' '));
        } else if (!directmode()) {
            AnsiOut().glyphs(std::string(static_cast<size_t>(n), ' '));
        } else {
            scrscroll(static_cast<uint16_t>(n));
            block_begin();
            screencells().fill(con.pos, static_cast<uint32_t>(n), con.blank);
            block_end();
            con.pos = static_cast<uint16_t>(con.pos + 2 * n);
        }
        return;
    }
    if (to == To::report) return;
    int back = -static_cast<int>(n);
    if (!directmode()) {
        AnsiOut out;
        for (int i = 0; i < back; ++i) out.backspace();
    } else {
        con.pos = static_cast<uint16_t>(con.pos - 2 * back);
    }
}

void scrputc(uint8_t c, To to) {
    if (to == To::report) {
        char ch = static_cast<char>(c);
        toreport(std::string_view(&ch, 1));
    } else if (!directmode()) {
        AnsiOut().text(c);
    } else {
        scrscroll(1);
        store(c, con.attr);
        host::console().touched();
    }
}

void scrputs(const char* text, To to) {
    if (text == nullptr) return;
    if (to == To::report) {
        toreport(text);
        return;
    }
    if (!directmode()) {
        AnsiOut out;
        for (const char* p = text; *p; ++p) {
            uint8_t c = static_cast<uint8_t>(*p);
            if (c == '\f') out.attribute(Attr::highlight);
            else if (c == '\t') out.attribute(Attr::normal);
            else out.text(c);
        }
        return;
    }
    scrscroll(length16(text));
    uint8_t attr = con.attr;
    for (const char* p = text; *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n') scrnewline(To::screen);
        else if (c == '\f') attr = con.highlight;
        else if (c == '\t') attr = con.attr;
        else store(c, attr);
    }
    host::console().touched();
}

void scrline(const char* text, To to) {
    scrputs(text, to);
    scrnewline(to);
}

namespace {

// Writes outside text byte by byte as character cells, in the normal or
// the highlight attribute: the one road of names, labels and paths onto
// the screen.
void cells(const char* text, bool highlight) {
    if (!directmode()) {
        AnsiOut out;
        if (highlight) out.attribute(Attr::highlight);
        out.glyphs(text);
        if (highlight) out.attribute(Attr::normal);
        return;
    }
    scrscroll(length16(text));
    uint8_t attr = highlight ? con.highlight : con.attr;
    for (const char* p = text; *p; ++p) store(static_cast<uint8_t>(*p), attr);
    host::console().touched();
}

}  // namespace

void scrname(const char* text, To to) {
    if (text == nullptr) return;
    if (to == To::report) toreport(text);
    else cells(text, false);
}

void scrputhl(const char* text) {
    if (text == nullptr) return;
    if (!directmode()) {
        AnsiOut out;
        out.attribute(Attr::highlight);
        for (const char* p = text; *p; ++p) out.text(static_cast<uint8_t>(*p));
        out.attribute(Attr::normal);
        return;
    }
    scrscroll(length16(text));
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') scrnewline(To::screen);
        else store(static_cast<uint8_t>(*p), con.highlight);
    }
    host::console().touched();
}

namespace {

// The field writers; `highlight` writes the characters in the highlight
// attribute, always on the console.
void field(int16_t width, const char* text, To to, bool highlight) {
    if (width <= 0) return;
    if (text == nullptr) text = "";
    int left = width;
    bool cut = false;
    if (to == To::report) {
        size_t n = std::min<size_t>(std::strlen(text), static_cast<size_t>(left));
        cut = std::strlen(text) > n;
        toreport(std::string_view(text, n));
        left -= static_cast<int>(n);
    } else if (!directmode()) {
        AnsiOut out;
        if (highlight) out.attribute(Attr::highlight);
        // A field is one line whatever it holds.
        size_t length = std::strlen(text);
        size_t n = std::min<size_t>(length, static_cast<size_t>(left));
        cut = length > n;
        out.glyphs(std::string_view(text, n));
        left -= static_cast<int>(n);
        if (highlight) out.attribute(Attr::normal);
    } else {
        scrscroll(static_cast<uint16_t>(width));
        uint8_t attr = highlight ? con.highlight : con.attr;
        for (const char* p = text; *p; ++p) {
            if (--left < 0) {
                cut = true;
                break;
            }
            store(static_cast<uint8_t>(*p), attr);
        }
        host::console().touched();
    }
    // A text as long as the field or longer gets no blanks.
    if (!cut) scrspaces(static_cast<int16_t>(left), to);
}

}  // namespace

void scrfield(int16_t width, const char* text, To to) { field(width, text, to, false); }

void scrtext(std::string_view text, To to) {
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return;
    // A field its own length gets no blanks: in mode 0 and in a report the
    // text is all there is to write. A direct mode also scrolls at the end
    // of the screen, which the field writer knows how to do.
    if (to == To::report) toreport(text);
    else if (!directmode()) AnsiOut().glyphs(text);
    else field(static_cast<int16_t>(std::min<size_t>(text.size(), INT16_MAX)), std::string(text).c_str(), to, false);
}

void scrfieldhl(int16_t width, const char* text) { field(width, text, To::screen, true); }

void scrnewline(To to) {
    if (to == To::report) {
        toreport("\n");
    } else if (!directmode()) {
        AnsiOut().newline();
    } else {
        con.pos = static_cast<uint16_t>(con.pos + host::ROW_BYTES - con.pos % host::ROW_BYTES);
        scrscroll(0);
    }
}

void scrcr() {
    if (!directmode()) AnsiOut().cr();
    else con.pos = static_cast<uint16_t>(con.pos - con.pos % host::ROW_BYTES);
}

void scrgoto(int column, int row, To to) {
    if (to == To::report) return;
    if (directmode()) {
        con.pos = static_cast<uint16_t>(row * host::ROW_BYTES + column * 2);
        return;
    }
    AnsiOut().moveto(column, row);
}

void scrbeep() { host::console().bell(); }

int scrlong(int32_t value, int width, To to) {
    // Formatted in a buffer of its own, so that a message being put together
    // in msgbuf survives a number written meanwhile.
    char number[16];
    int length = std::snprintf(number, sizeof number, "%ld", static_cast<long>(value));
    if (width - length > 0) scrspaces(static_cast<int16_t>(width - length), to);
    scrputs(number, to);
    return length;
}

int scrint(int16_t value, int width, To to) { return scrlong(value, width, to); }

void scrattr(Attr which) {
    if (which != Attr::normal && which != Attr::highlight && which != Attr::status) return;
    if (!directmode()) {
        AnsiOut().attribute(which);
        return;
    }
    con.attr = which == Attr::normal ? con.normal : which == Attr::highlight ? con.highlight : con.status;
}

uint8_t attrbyte(int row) {
    static constexpr uint8_t colourmap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    static constexpr uint8_t kindbits[4] = {0x00, 0x08, 0x80, 0x88};
    if (row < 0 || row > 3) return 0x07;
    // Colour-table values come from the configuration file: only their
    // meaningful bits are used.
    uint8_t attr = static_cast<uint8_t>(colourmap[con.colortab[4 + row] & 7] + 16 * colourmap[con.colortab[8 + row] & 7]);
    return static_cast<uint8_t>(attr | kindbits[con.colortab[row] & 3]);
}

void scrcolors(int announce) {
    con.normal = attrbyte(0);
    con.attr = con.normal;
    con.highlight = attrbyte(1);
    con.status = attrbyte(2);
    con.blank = static_cast<uint16_t>(con.normal * 256 + 0x20);
    // In mode 0 the announcement would be a display-mode request, which no
    // terminal knows: it is not sent.
    (void)announce;
    if (con.mode == ScreenMode::colour) {
        con.displayon = static_cast<uint8_t>(0x2D - (con.colour ? 4 : 0));
        scrcga(con.displayon, static_cast<uint8_t>(attrbyte(3) + 0x30));
    }
}

int putmsg(const char* text, int options) {
    con.msgarea = 1;
    if (!(options & MSG_QUIET)) scrbeep();
    if (options & MSG_BOTTOM) scrgoto(0, con.rows - 1, To::screen);
    else if (!(options & MSG_NOLF)) scrnewline(To::screen);
    if (options & MSG_NAME) cells(text ? text : "", true);
    else scrputhl(text ? text : "");
    screol(To::screen);
    if (options & MSG_NOWAIT) return 0;
    scrputhl(" - hit any key");
    scrcursor(To::screen);
    uint16_t key = getkey();
    if ((key & 0xFF) == 3) brkflag = 1;
    if (!(options & MSG_BOTTOM)) {
        scrnewline(To::screen);
        return 0;
    }
    return key & 0xFF;
}

void conopen() {
    host::set_break_flag(&brkflag);
    screencells();
    host::console().flush();
}

void conflush() { host::console().flush(); }
