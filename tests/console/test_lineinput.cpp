// The line editor, number entry, the blank check and the text-line reader
// and writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "core/catalog.h"
#include "host/memory.h"
#include "tests/support/testconsole.h"

namespace {

// Runs the line editor and the number prompt on scripted keys, and the text-line reader and writer
// on real C streams. The line tests call testcon::start, then queue keys, then call getname or
// getnum and compare the text, the bells and the screen. getname hands back memory that the caller
// must release with dkmfree, or null when there is no text. The reader tests fill a temporary file
// and read it back line by line into a buffer of limited size.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Runs getname on the scripted keys; the text (or "<none>") and what it left.
struct Entry {
    std::string text;
    // Tells the two null results apart: Enter on an empty line leaves 0, ESC leaves 1.
    uint16_t aborted;
    int bells;
};

Entry enter(uint16_t maxlen, int upcase, std::initializer_list<uint16_t> keys, int mode = 1) {
    testcon::start(mode);
    testcon::keys(keys);
    char* t = getname(maxlen, upcase);
    Entry e{t ? t : "<none>", abortflag, testcon::bells()};
    dkmfree(t);
    EXPECT_EQ(testcon::pending(), 0u);
    return e;
}

constexpr uint16_t ALT_B = 0x3000, ALT_G = 0x2200, ALT_Q = 0x1000, ALT_W = 0x1100;

TEST(Getname, EditingLimitsAndAbort) {
    struct Case {
        const char* what;
        // Counts the terminating zero as well: 10 takes nine characters, and 1 takes none.
        uint16_t maxlen;
        // Folds only a to z; '{' and 0x84 stay as they are. It applies to macro text too.
        int upcase;
        std::initializer_list<uint16_t> keys;
        const char* text;
        uint16_t aborted;
        int bells;
    } cases[] = {
        {"nine fit", 10, 0, {'1', '2', '3', '4', '5', '6', '7', '8', '9', 13}, "123456789", 0, 0},
        {"tenth beeps", 10, 0, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 13}, "123456789", 0, 1},
        {"backspace at empty", 10, 0, {8, 8, 'a', 13}, "a", 0, 0},
        {"backspace removes", 10, 0, {'a', 'b', 8, 'c', 13}, "ac", 0, 0},
        {"ESC after typing", 10, 0, {'a', 'b', 27}, "<none>", 1, 0},
        {"Enter at once", 10, 0, {13}, "<none>", 0, 0},
        {"controls beep", 10, 0, {'a', 1, 127, 9, 'b', 13}, "ab", 0, 3},
        {"upper case", 10, 1, {'a', 'z', '{', 0x84, 13}, "AZ{\x84", 0, 0},
        {"case kept", 10, 0, {'a', 'Z', 13}, "aZ", 0, 0},
        {"other extended keys beep", 10, 0, {'a', 0x4800, 0x3B00, 13}, "a", 0, 2},
        {"empty macro beeps", 10, 0, {ALT_Q, 13}, "<none>", 0, 1},
        {"macro appended", 30, 0, {'x', ALT_B, 13}, "xBusiness", 0, 0},
        {"macro cut to the room left", 10, 0, {'1', '2', '3', '4', '5', ALT_B, 13}, "12345Busi", 0, 0},
        {"macro in a full line", 4, 0, {'1', '2', '3', ALT_W, 13}, "123", 0, 0},
        {"macro upper-cased", 30, 1, {ALT_W, 13}, "WORD PROCESSING", 0, 0},
        {"Alt-G appends Games", 23, 0, {ALT_G, 13}, "Games", 0, 0},
        {"macro then typing", 23, 0, {ALT_G, '!', 13}, "Games!", 0, 0},
        {"one-byte line takes nothing", 1, 0, {'a', 13}, "<none>", 0, 1},
    };
    // A typed character that finds no room beeps, but a macro is cut silently: after "12345" with
    // a limit of 10, "Business" adds just "Busi". An empty macro does beep.
    for (const Case& c : cases) {
        Entry e = enter(c.maxlen, c.upcase, c.keys);
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.aborted, c.aborted) << c.what;
        EXPECT_EQ(e.bells, c.bells) << c.what;
    }
}

TEST(Getname, EchoOnTheScreen) {
    testcon::start(1);
    scrputs("Name: [default]", To::screen);
    // Puts the cursor back on the opening bracket, so that typing begins on top of the default.
    scrgoto(6, 0, To::screen);
    testcon::keys({'a', 'b', 8, 'c', ALT_G, 13});
    char* t = getname(20, 0);
    dkmfree(t);
    // The first key wiped the default; backspace blanked the b.
    EXPECT_EQ(trimmed(testcon::row(0)), "Name: acGames");
    EXPECT_EQ(con.pos, 160);
}

TEST(Getname, AbortMessageFollowsTheTyping) {
    testcon::start(2);
    scrputs("File: ", To::screen);
    testcon::keys({'x', 27});
    EXPECT_EQ(getname(13, 1), nullptr);
    // The message follows directly on the echoed text, which is upper-cased because of the second
    // argument of getname.
    EXPECT_EQ(trimmed(testcon::row(0)), "File: X*** Command aborted ***");
    EXPECT_EQ(con.pos, 160);
}

TEST(Getname, WaitsWithTheCursorAtTheEndOfTheText) {
    testcon::start(2);
    scrgoto(5, 3, To::screen);
    testcon::keys({'a', 'b'});
    EXPECT_THROW(getname(10, 0), testcon::OutOfKeys);   // the text is not leaked either
    // Row 3, column 5 plus the two characters typed. Running out of keys stops the editor in the
    // middle of its wait, where the cursor can be inspected.
    EXPECT_EQ(testcon::cursor(), 3 * 80 + 7);
}

TEST(Getname, OutOfMemoryIsAnAbort) {
    testcon::start(0);
    host::set_memory_budget(0);
    testcon::keys({' '});
    char* t = getname(10, 0);
    // The budget is put back before the checks, so that they do not run with allocation still
    // failing.
    host::set_memory_budget(-1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(abortflag, 1);
    EXPECT_NE(testcon::stream().find("Out of memory in getname"), std::string::npos);
}

TEST(Getname, ModeZeroEchoAndBackspace) {
    testcon::start(0);
    testcon::keys({'a', 'b', 8, 13});
    char* t = getname(10, 0);
    EXPECT_STREQ(t, "a");
    dkmfree(t);
    // The first key erases the rest of the row, where a default may stand. Backspace is sent as
    // back, blank, back, because \b alone moves the cursor and leaves the character.
    EXPECT_EQ(testcon::stream(), "\x1b[Kab\b \b\r\n");
}

// Leading blanks and a sign are accepted and whatever follows the digits is ignored, so "42ab"
// gives 42. Enter alone and ESC both give the default without a complaint; text with no digits is
// complained about and asked for again.
TEST(Getnum, NumbersDefaultsAndRetries) {
    struct Case {
        const char* keys;
        int32_t dflt;
        int32_t result;
        int complaints;
    } cases[] = {
        {"42ab\r", 7, 42, 0},
        {" 12\r", 7, 12, 0},
        {"-5\r", 7, -5, 0},
        {"+8\r", 7, 8, 0},
        {"\r", 7, 7, 0},
        {"abc\r9\r", 7, 9, 1},
        {"-\rx\r\r", 3, 3, 2},
        {"\x1b", 60, 60, 0},
        {"999999999\r", 0, 999999999, 0},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        testcon::type(c.keys);
        EXPECT_EQ(getnum(c.dflt), c.result) << c.keys;
        EXPECT_EQ(testcon::pending(), 0u) << c.keys;
        std::string out = testcon::stream();
        int found = 0;
        for (size_t at = out.find("Must enter a number"); at != std::string::npos; at = out.find("Must enter a number", at + 1))
            ++found;
        EXPECT_EQ(found, c.complaints) << c.keys;
    }
}

TEST(Getnum, ShowsTheDefaultUnderTheCursor) {
    testcon::start(0);
    testcon::type("\r");
    getnum(123);
    // One backspace for each digit of the default puts the cursor under its first digit.
    EXPECT_EQ(testcon::stream(), ": 123\b\b\b\r\n");
    testcon::start(1);
    testcon::type("5\r");
    EXPECT_EQ(getnum(123), 5);
    // The first key wiped all of 123; otherwise the row would read ": 523".
    EXPECT_EQ(trimmed(testcon::row(0)), ": 5");
}

TEST(Blankchk, RefusesBlanks) {
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"A:\\MY FILE.DIR", 1}, {"DISKOMAT.DIR", 0}, {" ", 1}, {"", 0}};
    for (const Case& c : cases) {
        testcon::start(0);
        if (c.result) testcon::keys({' '});   // the message waits for a key
        EXPECT_EQ(blankchk(c.name), c.result) << c.name;
        EXPECT_EQ(testcon::stream().find("You don't really want a blank") != std::string::npos, c.result == 1);
        // The message has to be a quiet one, even where the name is refused.
        EXPECT_EQ(testcon::bells(), 0);
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

// A stream over the given bytes.
FILE* bytes(const std::string& data) {
    FILE* f = std::tmpfile();
    std::fwrite(data.data(), 1, data.size(), f);
    // A stream must be repositioned between writing and reading, and the reader has to start at
    // the first byte.
    std::rewind(f);
    return f;
}

// A size of 10 holds nine characters and the terminator, so 19 digits come back as 9, 9 and 1. Bit
// 7 is cleared before the line end is looked for: 0x8A becomes a newline and splits "xy" from "z".
// A carriage return is kept, and a last line with no newline is not returned.
TEST(Getfline, SplitsLongLinesAndClearsBitSeven) {
    struct Case {
        std::string data;
        int size;
        std::vector<std::string> lines;   // "<eof>" for the end
    } cases[] = {
        {"123456789\n", 10, {"123456789", "<eof>"}},
        {"123456789012\n", 10, {"123456789", "012", "<eof>"}},
        {"1234567890123456789\nend\n", 10, {"123456789", "012345678", "9", "end", "<eof>"}},
        {"\xc1" "B\n", 10, {"AB", "<eof>"}},
        {"last", 10, {"<eof>"}},
        {"a\r\nb\n", 10, {"a\r", "b", "<eof>"}},
        {"\n\n", 4, {"", "", "<eof>"}},
        {"xy\x8az\n", 10, {"xy", "z", "<eof>"}},
    };
    for (const Case& c : cases) {
        FILE* f = bytes(c.data);
        std::vector<std::string> got;
        char buffer[64];
        for (;;) {
            char* line = getfline(buffer, c.size, f);
            if (!line) {
                got.push_back("<eof>");
                break;
            }
            // Copies the line, as the next call writes over the same buffer.
            got.push_back(line);
        }
        std::fclose(f);
        EXPECT_EQ(got, c.lines) << c.data;
    }
    char one[1];
    FILE* f = bytes("abc\n");
    // Size 0 leaves no room even for the terminator, so the result is null although data is
    // waiting.
    EXPECT_EQ(getfline(one, 0, f), nullptr);
    std::fclose(f);
}

TEST(Putfline, WritesTheLineOrReportsFailure) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    EXPECT_EQ(putfline("one", out), 0);
    EXPECT_EQ(putfline("", out), 0);
    // buffer and size are only dependable after a flush or close, so the comparison comes after
    // this.
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size), "one\n\n");
    free(buffer);

    // On Linux, writing to this device fails as if the disk were full.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so the failure shows up inside putfline; with a buffer it would not appear until
    // fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(putfline("no room", full), -1);
    std::fclose(full);
}

}  // namespace
