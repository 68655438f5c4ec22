#include "host/keydecode.h"

#include "host/cp437.h"

namespace host {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t NEED_MORE = 0;
// A control sequence longer than this is garbage, not a key.
constexpr size_t MAX_SEQUENCE = 32;

constexpr uint16_t ext(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// Scan codes of the letter keys, A to Z.
constexpr uint8_t letter_scan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

int alt_letter_key(uint8_t c) {
    if (c >= 'a' && c <= 'z') return ext(letter_scan[c - 'a']);
    if (c >= 'A' && c <= 'Z') return ext(letter_scan[c - 'A']);
    return -1;
}

enum Modifier { PLAIN, SHIFT, ALT, CTRL };

Modifier modifier_of(int param) {
    // xterm's modifier parameter is 1 + (shift 1, alt 2, ctrl 4).
    if (param < 2) return PLAIN;
    int bits = param - 1;
    if (bits & 4) return CTRL;
    if (bits & 2) return ALT;
    if (bits & 1) return SHIFT;
    return PLAIN;
}

// Function key n (1-10) with a modifier.
uint16_t function_key(int n, Modifier m) {
    switch (m) {
    case SHIFT: return ext(static_cast<uint8_t>(0x53 + n));
    case CTRL: return ext(static_cast<uint8_t>(0x5D + n));
    case ALT: return ext(static_cast<uint8_t>(0x67 + n));
    default: return ext(static_cast<uint8_t>(0x3A + n));
    }
}

enum Nav { HOME, END, UP, DOWN, LEFT, RIGHT, PGUP, PGDN, INS, DEL };

uint16_t nav_key(Nav key, Modifier m) {
    static constexpr uint8_t plain[] = {0x47, 0x4F, 0x48, 0x50, 0x4B, 0x4D, 0x49, 0x51, 0x52, 0x53};
    static constexpr uint8_t ctrl[] = {0x77, 0x75, 0x8D, 0x91, 0x73, 0x74, 0x84, 0x76, 0x92, 0x93};
    return ext(m == CTRL ? ctrl[key] : plain[key]);
}

// Key of a final letter shared by CSI and SS3 forms, 0 when it names none.
uint16_t letter_final(uint8_t f, Modifier m) {
    switch (f) {
    case 'A': return nav_key(UP, m);
    case 'B': return nav_key(DOWN, m);
    case 'C': return nav_key(RIGHT, m);
    case 'D': return nav_key(LEFT, m);
    case 'H': return nav_key(HOME, m);
    case 'F': return nav_key(END, m);
    case 'P': return function_key(1, m);
    case 'Q': return function_key(2, m);
    case 'R': return function_key(3, m);
    case 'S': return function_key(4, m);
    default: return 0;
    }
}

// Key of "CSI n ~", 0 when n names none.
uint16_t tilde_key(int n, Modifier m) {
    switch (n) {
    case 1: case 7: return nav_key(HOME, m);
    case 2: return nav_key(INS, m);
    case 3: return nav_key(DEL, m);
    case 4: case 8: return nav_key(END, m);
    case 5: return nav_key(PGUP, m);
    case 6: return nav_key(PGDN, m);
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10, m);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11, m);
    case 23: return ext(0x85);
    case 24: return ext(0x86);
    default: return 0;
    }
}

}  // namespace

void KeyDecoder::feed(uint8_t byte) {
    pending_ += static_cast<char>(byte);
    while (!pending_.empty() && decode_one(false)) {
    }
}

void KeyDecoder::timeout() {
    while (!pending_.empty()) decode_one(true);
}

bool KeyDecoder::next(uint16_t& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

bool KeyDecoder::decode_one(bool final) {
    uint8_t c = static_cast<uint8_t>(pending_[0]);
    size_t used = 1;
    bool was_cr = after_cr_;
    after_cr_ = false;
    if (c == ESC) {
        used = escape(final);
    } else if (c >= 0x80) {
        used = utf8(final);
    } else if (c == 0x7F || c == 0x08) {
        emit(8);
    } else if (c == '\r') {
        emit(13);
        after_cr_ = true;
    } else if (c == '\n' && terminal_) {
        emit(10);   // Ctrl-J
    } else if (c == '\n') {
        // A line feed is Enter when input comes from a file or a pipe; the
        // one of a CR LF pair belongs to the Enter already given.
        if (!was_cr) emit(13);
    } else if (c == 0) {
        emit(ext(0x03));   // Ctrl-@, as the PC keyboard reports it
    } else {
        emit(c);
    }
    if (used == NEED_MORE) {
        after_cr_ = was_cr;
        return false;
    }
    pending_.erase(0, used);
    return true;
}

size_t KeyDecoder::escape(bool final) {
    if (pending_.size() < 2) {
        if (!final) return NEED_MORE;
        emit(27);
        return 1;
    }
    uint8_t c = static_cast<uint8_t>(pending_[1]);
    if (c == '[') {
        size_t n = csi(final);
        if (n != NEED_MORE || !final) return n;
        // An unfinished sequence when time ran out: the keys as typed.
        emit(27);
        return 1;
    }
    if (c == 'O') {
        if (pending_.size() < 3) {
            if (!final) return NEED_MORE;
            emit(ext(0x18));   // Alt-O itself
            return 2;
        }
        uint8_t f = static_cast<uint8_t>(pending_[2]);
        uint16_t key = letter_final(f, PLAIN);
        if (f == 'M') key = 13;   // keypad Enter
        if (f == 'd') key = nav_key(LEFT, CTRL);    // rxvt's Ctrl-Left
        if (f == 'c') key = nav_key(RIGHT, CTRL);   // and Ctrl-Right
        if (key) emit(key);
        return 3;
    }
    int alt = alt_letter_key(c);
    if (alt >= 0) {
        emit(static_cast<uint16_t>(alt));
        return 2;
    }
    // Alt with a digit has scan codes of its own; with any other printable
    // character it is that character (never an ESC, which would abort).
    if (c >= '1' && c <= '9') {
        emit(ext(static_cast<uint8_t>(0x78 + c - '1')));
        return 2;
    }
    if (c == '0') {
        emit(ext(0x81));
        return 2;
    }
    if (c >= 0x20 && c < 0x7F) {
        emit(c);
        return 2;
    }
    // ESC before anything else is the ESC key; the next byte is a key of its own.
    emit(27);
    return 1;
}

size_t KeyDecoder::csi(bool final) {
    // ESC [ [ A..E: the Linux console's F1-F5.
    if (pending_.size() >= 3 && pending_[2] == '[') {
        if (pending_.size() < 4) return final ? 3 : NEED_MORE;
        uint8_t f = static_cast<uint8_t>(pending_[3]);
        if (f >= 'A' && f <= 'E') emit(function_key(f - 'A' + 1, PLAIN));
        return 4;
    }
    int params[2] = {0, 0};
    int count = 0;
    size_t i = 2;
    for (; i < pending_.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(pending_[i]);
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            if (count <= 2 && params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (b - '0');
        } else if (b == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (b >= 0x20 && b <= 0x3F) {
            // other parameter and intermediate bytes: carried, not used
        } else {
            break;
        }
        if (i + 1 >= MAX_SEQUENCE) return i + 1;   // runaway: drop it
    }
    if (i >= pending_.size()) return NEED_MORE;
    uint8_t f = static_cast<uint8_t>(pending_[i]);
    Modifier m = modifier_of(params[1]);
    uint16_t key = 0;
    if (f == '~') key = tilde_key(params[0], m);
    else if (f == '^') key = tilde_key(params[0], CTRL);   // rxvt's Ctrl forms
    else if (f == 'Z') key = ext(0x0F);                      // Shift-Tab
    else if (f >= 0x40 && f <= 0x7E) key = letter_final(f, m);
    if (key) emit(key);
    // Bytes that end no sequence (a control character inside it) end it here
    // and are read again as keys of their own.
    return (f >= 0x40 && f <= 0x7E) ? i + 1 : i;
}

size_t KeyDecoder::utf8(bool final) {
    uint8_t lead = static_cast<uint8_t>(pending_[0]);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    size_t have = 1;
    while (have < length && have < pending_.size() && (static_cast<uint8_t>(pending_[have]) & 0xC0) == 0x80) ++have;
    if (length > 1 && have == length) {
        uint32_t code = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<uint8_t>(pending_[k]) & 0x3F);
        int c = cp437_from_unicode(code);
        if (c > 0) emit(static_cast<uint16_t>(c));
        return length;
    }
    if (length > 1 && have == pending_.size() && !final) return NEED_MORE;
    // Not UTF-8: a terminal that sends Alt as the eighth bit, or a byte of
    // a single-byte character set, which we take as code page 437.
    int alt = alt_letter_key(lead & 0x7F);
    emit(static_cast<uint16_t>(alt >= 0 ? alt : lead));
    return 1;
}

}  // namespace host
