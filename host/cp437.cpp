/*
 * Turns code page 437 bytes into Unicode glyphs and UTF-8, reads UTF-8 back into code points,
 * finds the byte for a code point and upper-cases bytes. Output goes from the glyph tables through
 * put_glyph() to the string functions, which copy printable ASCII in runs and convert only the
 * other bytes one by one. Reading rests on a single decoder that reports a bad sequence by a
 * length of 0. Nothing here keeps state between calls; the tables are constant.
 */
#include "host/cp437.h"

#include <cstring>

namespace host {

namespace {

// Glyphs of the bytes 00h-1Fh.
constexpr uint16_t low_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Glyphs of the bytes 80h-FFh.
constexpr uint16_t high_glyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// The tables cover 00h-1Fh and 80h-FFh. Between them a byte is its own code point, except 7Fh,
// which needs its own case.
uint32_t cp437_glyph(uint8_t c) {
    if (c < 0x20) return low_glyphs[c];
    if (c == 0x7F) return 0x2302;
    if (c < 0x80) return c;
    return high_glyphs[c - 0x80];
}

// The word loop only finds the block of eight that holds the first other byte; the byte loop then
// finds its exact place, and also handles a tail shorter than eight. In its test, bytes below 20h
// wrap round to large values, so one comparison checks both ends: 1Fh becomes FFh and fails, 7Eh
// becomes 5Eh and passes.
size_t printable_run(const char* text, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // memcpy lets the word be read from any address, aligned or not.
        std::memcpy(&w, text + i, sizeof w);
        if (nonprintable_tops(w) != 0) break;
    }
    while (i < n && static_cast<uint8_t>(text[i] - 0x20) < 0x7F - 0x20) ++i;
    return i;
}

bool has_control(std::string_view text) {
    // Eight bytes at a time: a byte below 20h, or one of 7Fh, which 7Fh
    // turns to zero.
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        if ((below_tops(w, 0x20) | below_tops(w ^ (0x7F * BYTE_ONES), 1)) != 0) return true;
    }
    // The last bytes, fewer than eight, are tested singly: of 11 bytes, 8 go as a word and 3 here.
    for (; i < text.size(); ++i)
        if (is_control(text[i])) return true;
    return false;
}

// Byte 82h is U+00E9 and becomes C3 A9; byte DBh is U+2588 and becomes E2 96 88. No terminating
// zero is written, so callers must use the returned end.
char* put_glyph(char* out, uint8_t c) {
    uint32_t u = cp437_glyph(c);
    if (u < 0x80) {
        *out++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *out++ = static_cast<char>(0xC0 | (u >> 6));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (u >> 12));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

void append_glyph(std::string& out, uint8_t c) {
    char glyph[3];
    out.append(glyph, put_glyph(glyph, c));
}

char* put_utf8(char* out, const char* text, size_t n) {
    // Plain ASCII, most of any text, goes over a run at a time.
    for (size_t i = 0; i < n;) {
        // The run is 0 when a byte needing conversion comes first; put_glyph() then takes that
        // byte, so each pass moves on by at least one. The output must not overlap the text, which
        // may grow threefold.
        const size_t run = printable_run(text + i, n - i);
        std::memcpy(out, text + i, run);
        out += run;
        i += run;
        if (i < n) out = put_glyph(out, static_cast<uint8_t>(text[i++]));
    }
    return out;
}

void append_utf8(std::string& out, std::string_view text) {
    if (printable_run(text.data(), text.size()) == text.size()) {
        out += text;
        return;
    }
    // Grows the string to the worst case, writes in place and cuts it back to the end reached: "A"
    // and 82h reserve 6 bytes and keep 3. The text must not lie inside out, since the resize may
    // move its buffer.
    const size_t at = out.size();
    out.resize(at + UTF8_PER_BYTE * text.size());
    out.resize(static_cast<size_t>(put_utf8(out.data() + at, text.data(), text.size()) - out.data()));
}

namespace {

// The code point of the sequence at text[i] and its length, 0 when it is
// not a UTF-8 sequence.
char32_t decode(std::string_view text, size_t i, size_t& length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte tells how many continuation bytes follow. -1 marks a byte that cannot lead:
    // 80h-BFh or F8h-FFh.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Stays 0 on each early return. Callers must test the length, not the result, because a zero
    // byte also decodes to 0.
    length = 0;
    if (extra < 0) return 0;
    // The mask drops the length bits of the lead byte, then each continuation adds six bits: C3 A9
    // gives 3, then 3 * 64 + 29h = E9h.
    char32_t cp = c & (0x7F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // The least code point that needs each length. C0 80 would decode to 0, below 80h, and is
    // refused.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra]) return 0;   // overlong forms are not text
    length = static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

char32_t next_code_point(std::string_view text, size_t& i) {
    size_t length = 0;
    const char32_t cp = decode(text, i, length);
    if (length == 0) {
        // Moving on by one byte only keeps what follows a broken sequence: C3h and then "A" gives
        // U+FFFD and then "A".
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

bool is_utf8(std::string_view text) {
    // An empty text counts as UTF-8.
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        decode(text, i, length);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

int cp437_from_unicode(uint32_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<int>(code);
    // low_glyphs is not searched, so U+263A gives -1 and a control byte is never returned. U+00E9
    // is found at index 2 and gives 82h.
    for (int i = 0; i < 128; ++i)
        if (high_glyphs[i] == code) return 0x80 + i;
    return -1;
}

uint8_t cp437_upper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    // 80h-A5h: what the country information of DOS gives for code page 437.
    static constexpr uint8_t kUpper[0xA6 - 0x80] = {
        0x80, 0x9A, 0x90, 'A', 0x8E, 'A', 0x8F, 0x80, 'E', 'E', 'E', 'I', 'I', 'I', 0x8E, 0x8F,   // 80-8F
        0x90, 0x92, 0x92, 'O', 0x99, 'O', 'U', 'U', 'Y', 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, // 90-9F
        'A', 'I', 'O', 'U', 0xA5, 0xA5,                                                          // A0-A5
    };
    // Bytes from A6h up have no entry and stay as they are. 87h becomes 80h, and A1h the plain
    // letter I.
    return c >= 0x80 && c < 0xA6 ? kUpper[c - 0x80] : c;
}

}  // namespace host
