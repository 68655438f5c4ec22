// Code page 437, the character set of every name, label and comment the
// catalogue holds, and the terminal's UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/wordbytes.h"

namespace host {

// The Unicode code point of the glyph a PC display shows for the byte, the
// control characters included (01h is the smiley, 7Fh the house; 00h shows
// as a blank).
uint32_t cp437_glyph(uint8_t c);
// Writes that glyph as UTF-8 (one to three bytes) at `out`; the end.
char* put_glyph(char* out, uint8_t c);
// Appends that glyph to out as UTF-8.
void append_glyph(std::string& out, uint8_t c);
// The most bytes a glyph takes in UTF-8: every one is in the BMP.
constexpr size_t UTF8_PER_BYTE = 3;
// The n bytes at `text` as their glyphs in UTF-8 at `out` (room for
// UTF8_PER_BYTE bytes each); the end.
char* put_utf8(char* out, const char* text, size_t n);
// The same appended to out.
void append_utf8(std::string& out, std::string_view text);
// How many of the n bytes at `text` are printable ASCII (20h-7Eh) before
// the first that is not: bytes that are the same in code page 437 and in
// UTF-8 and go out as they are.
size_t printable_run(const char* text, size_t n);
// A control byte (00h-1Fh or 7Fh), which a file or a printer would take
// as a command rather than a glyph; whether any of the bytes is one.
constexpr bool is_control(char c) { return static_cast<uint8_t>(c) < 0x20 || c == 0x7F; }
bool has_control(std::string_view text);
// Eight bytes read as one word: the top bit of each byte that is not
// printable ASCII is set, that of the lowest such byte exactly (a byte
// below 20h borrows into its top bit when 20h is taken from it, one at 7Fh
// or above carries into it or has it, and the borrows and carries that
// reach the bytes above it may mark them too).
constexpr uint64_t nonprintable_tops(uint64_t w) {
    return ((w - 0x20 * BYTE_ONES) | (w + BYTE_ONES) | w) & BYTE_TOPS;
}
// One UTF-8 sequence at text[i]; advances i. An invalid byte (a stray
// continuation, a cut or an overlong sequence) gives U+FFFD and moves one
// byte on.
char32_t next_code_point(std::string_view text, size_t& i);
// Whether `text` is UTF-8 throughout.
bool is_utf8(std::string_view text);
// The byte whose glyph is the code point: printable ASCII as itself, the
// rest looked up among 80h-FFh. -1 when code page 437 has no such glyph.
int cp437_from_unicode(uint32_t code);

// The byte as DOS upper-cases names in code page 437: a-z, and the accented
// small letters to their capitals where the code page has them (é to É,
// ñ to Ñ), else to the plain capital (á to A).
uint8_t cp437_upper(uint8_t c);

}  // namespace host
