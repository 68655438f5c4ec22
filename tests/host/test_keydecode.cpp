// The key decoder: the bytes terminals (tmux, xterm, screen, rxvt, the Linux
// console) send for keys become the program's key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keydecode.h"

namespace {

// Feeds the bytes, lets the ESC timeout pass at the end, returns every key.
std::vector<uint16_t> decode(const std::string& bytes, bool settle = true) {
    // A new decoder for each call, so nothing left pending by one case can reach the next.
    host::KeyDecoder d;
    // The cast matters where char is signed: the byte E2 would otherwise be a negative number
    // before it is converted.
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    // Settles whatever is still undecided. A lone ESC, or ESC O, which also begins sequences such
    // as ESC O P for F1, becomes a key only once no more bytes are expected.
    if (settle) d.timeout();
    std::vector<uint16_t> keys;
    // next() hands out one key at a time and returns false when none is left, which ends the loop.
    uint16_t k;
    while (d.next(k)) keys.push_back(k);
    return keys;
}

TEST(KeyDecoder, EveryKeyOfTheTableAsTerminalsSendIt) {
    // Keys without a character have their code in the high byte and zero in the low one;
    // characters stand in the low byte. Some strings are split, as in "\x1b" "a", because a hex
    // escape takes in every hex digit that follows and would swallow the a.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t key;
    } cases[] = {
        {"F1", "\x1bOP", 0x3B00}, {"F2", "\x1bOQ", 0x3C00}, {"F3", "\x1bOR", 0x3D00}, {"F4", "\x1bOS", 0x3E00},
        {"F5", "\x1b[15~", 0x3F00}, {"F6", "\x1b[17~", 0x4000}, {"F7", "\x1b[18~", 0x4100},
        {"F8", "\x1b[19~", 0x4200}, {"F9", "\x1b[20~", 0x4300}, {"F10", "\x1b[21~", 0x4400},
        {"F1 old xterm", "\x1b[11~", 0x3B00}, {"F4 old xterm", "\x1b[14~", 0x3E00},
        {"F1 linux", "\x1b[[A", 0x3B00}, {"F5 linux", "\x1b[[E", 0x3F00},
        {"Shift-F1", "\x1b[1;2P", 0x5400}, {"Alt-F1", "\x1b[1;3P", 0x6800}, {"Ctrl-F1", "\x1b[1;5P", 0x5E00},
        {"Shift-F5", "\x1b[15;2~", 0x5800}, {"Alt-F10", "\x1b[21;3~", 0x7100},
        {"Up", "\x1b[A", 0x4800}, {"Down", "\x1b[B", 0x5000}, {"Right", "\x1b[C", 0x4D00}, {"Left", "\x1b[D", 0x4B00},
        {"Up app", "\x1bOA", 0x4800}, {"Left app", "\x1bOD", 0x4B00},
        {"Home", "\x1b[H", 0x4700}, {"End", "\x1b[F", 0x4F00},
        {"Home tilde", "\x1b[1~", 0x4700}, {"End tilde", "\x1b[4~", 0x4F00},
        {"Home rxvt", "\x1b[7~", 0x4700}, {"End rxvt", "\x1b[8~", 0x4F00},
        {"Home app", "\x1bOH", 0x4700}, {"End app", "\x1bOF", 0x4F00},
        {"PgUp", "\x1b[5~", 0x4900}, {"PgDn", "\x1b[6~", 0x5100},
        {"Ins", "\x1b[2~", 0x5200}, {"Del", "\x1b[3~", 0x5300},
        {"Ctrl-Left", "\x1b[1;5D", 0x7300}, {"Ctrl-Right", "\x1b[1;5C", 0x7400},
        {"Ctrl-End", "\x1b[1;5F", 0x7500}, {"Ctrl-End tilde", "\x1b[4;5~", 0x7500},
        {"Ctrl-Left rxvt", "\x1bOd", 0x7300}, {"Ctrl-Right rxvt", "\x1bOc", 0x7400}, {"Ctrl-End rxvt", "\x1b[8^", 0x7500},
        {"Alt-a", "\x1b" "a", 0x1E00}, {"Alt-q", "\x1bq", 0x1000}, {"Alt-m", "\x1bm", 0x3200},
        {"Alt-Z", "\x1bZ", 0x2C00}, {"Alt-g", "\x1bg", 0x2200}, {"Alt-O alone", "\x1bO", 0x1800},
        {"Alt-1", "\x1b" "1", 0x7800}, {"Alt-0", "\x1b" "0", 0x8100}, {"Alt-comma", "\x1b,", ','},
        {"meta Alt-b", "\xe2", 0x3000}, {"meta Alt-w", "\xf7", 0x1100},
        {"lone ESC", "\x1b", 27},
        {"Backspace DEL", "\x7f", 8}, {"Backspace BS", "\x08", 8},
        {"Enter", "\r", 13}, {"Enter piped", "\n", 13}, {"Enter keypad", "\x1bOM", 13},
        {"Ctrl-C", "\x03", 3}, {"Ctrl-Q", "\x11", 17}, {"Ctrl-S", "\x13", 19}, {"Ctrl-Z", "\x1a", 26},
        {"Tab", "\t", 9}, {"Shift-Tab", "\x1b[Z", 0x0F00},
        {"letter", "x", 'x'}, {"u umlaut", "\xc3\xbc", 0x81}, {"box corner", "\xe2\x95\x94", 0xC9},
        {"pound", "\xc2\xa3", 0x9C}, {"beta as sharp s", "\xc3\x9f", 0xE1},
    };
    // The byte E2 occurs twice in the table: alone it is b with the top bit set, so Alt-b, and
    // before 95 94 it starts a UTF-8 character. The decoder has to hold it back until the next
    // byte or the timeout decides.
    for (const Case& c : cases) {
        std::vector<uint16_t> want;
        if (c.key) want.push_back(c.key);
        EXPECT_EQ(decode(c.bytes), want) << c.what;
    }
}

TEST(KeyDecoder, RunsOfKeysAndOddBytes) {
    // A complete but unknown sequence vanishes, while one cut short by the timeout comes out as
    // its separate bytes. The runaway sequence is given up after 32 bytes, ESC, [ and 30 digits;
    // the other ten digits and what follows are then read as ordinary keys.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"burst", "\x1bOP\x1b[A" "a\x1bq", {0x3B00, 0x4800, 'a', 0x1000}},
        {"ESC ESC", "\x1b\x1b", {27, 27}},
        {"ESC then a control key", "\x1b\r", {27, 13}},
        {"CR LF is one Enter", "a\r\nb", {'a', 13, 'b'}},
        {"two line feeds", "\n\n", {13, 13}},
        {"unknown sequence dropped", "\x1b[99~x", {'x'}},
        {"mouse report dropped", "\x1b[<0;10;5Mz", {'z'}},
        {"focus report dropped", "\x1b[I", {}},
        {"cut short at the timeout", "\x1b[1;5", {27, '[', '1', ';', '5'}},
        {"control byte inside a sequence", "\x1b[1\x03", {3}},
        {"runaway sequence", "\x1b[" + std::string(40, '1') + "~y", {'1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '~', 'y'}},
        {"UTF-8 without a code page 437 glyph", "\xe2\x9c\x93" "a", {'a'}},
        {"stray continuation byte", "\x80", {0x80}},
        {"NUL", std::string(1, '\0'), {0x0300}},
        {"huge parameter", "\x1b[99999999999999~k", {'k'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, ALineFeedIsCtrlJFromATerminalAndEnterFromAPipe) {
    for (bool terminal : {true, false}) {
        host::KeyDecoder d;
        // Chosen before the first byte is fed. A terminal's line feed stays 10, even after a
        // carriage return; from a pipe it becomes Enter, and the one in CR LF is swallowed. The
        // cases above never make this call and expect the pipe's behaviour.
        d.from_terminal(terminal);
        for (char c : std::string("a\nb\r\n")) d.feed(static_cast<uint8_t>(c));
        d.timeout();
        std::vector<uint16_t> keys;
        for (uint16_t k = 0; d.next(k);) keys.push_back(k);
        EXPECT_EQ(keys, terminal ? (std::vector<uint16_t>{'a', 10, 'b', 13, 10}) : (std::vector<uint16_t>{'a', 13, 'b', 13}))
            << (terminal ? "terminal" : "pipe");
    }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    host::KeyDecoder d;
    uint16_t k = 0;
    for (char c : std::string("\x1b[1;5")) d.feed(static_cast<uint8_t>(c));
    // No timeout has passed here, so the bytes so far are held back and next() has nothing to
    // give. Asking must not disturb them: the D that follows still completes Ctrl-Left.
    EXPECT_TRUE(d.incomplete());
    EXPECT_FALSE(d.next(k));
    d.feed('D');
    EXPECT_FALSE(d.incomplete());
    ASSERT_TRUE(d.next(k));
    EXPECT_EQ(k, 0x7300);
    // A lone ESC stays pending until the timeout says it is the ESC key.
    d.feed(0x1b);
    // The same decoder carries on; the previous key was taken out, so any key seen now comes from
    // the ESC.
    EXPECT_FALSE(d.next(k));
    d.timeout();
    ASSERT_TRUE(d.next(k));
    EXPECT_EQ(k, 27);
    // A UTF-8 lead byte waits for its continuation.
    d.feed(0xc3);
    EXPECT_FALSE(d.next(k));
    // C3 A9 is e with an acute accent, which is 0x82 in code page 437. No timeout is needed once
    // the character is complete.
    d.feed(0xa9);
    ASSERT_TRUE(d.next(k));
    EXPECT_EQ(k, 0x82);
}

}  // namespace
