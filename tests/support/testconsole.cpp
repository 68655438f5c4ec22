// The in-memory console back end of the tests: keys come from a queue the
// test fills, the mode-0 byte stream is kept, and the direct modes are read
// straight from the text buffer.
#include "tests/support/testconsole.h"

#include <deque>
#include <string>

#include "console/console.h"
#include "host/terminal.h"
#include "host/video.h"

namespace testcon {

namespace {

class MemoryConsole final : public host::ConsoleBackend {
public:
    void write(std::string_view bytes) override { stream_.append(bytes); }
    void report(std::string_view text) override { stream_.append(text); }
    void bell() override {
        ++bells_;
        stream_ += '\a';
    }
    void touched() override {}
    void flush() override {}
    // A lost-screen mark is returned like a key, in its place in the queue.
    int readkey() override {
        if (keys_.empty()) throw OutOfKeys();
        int key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // A negative code at the front reads as "no key" here, and stays queued until readkey takes
    // it.
    int peekkey() override { return keys_.empty() || keys_.front() < 0 ? -1 : keys_.front(); }
    void release() override {}
    bool size(int&, int&) override { return false; }

    std::deque<int> keys_;
    std::string stream_;
    int bells_ = 0;
};

// One console, made on first use, serves the whole test program, so start() must clear what the
// previous test left.
MemoryConsole& memory() {
    static MemoryConsole console;
    return console;
}

}  // namespace

// The back end is installed and the console state reset before the colour calls, which act on
// both.
void start(int mode, int rows) {
    MemoryConsole& m = memory();
    m.keys_.clear();
    m.stream_.clear();
    m.bells_ = 0;
    host::set_console(&m);
    con = ConsoleState{};
    con.mode = con.startmode = static_cast<ScreenMode>(mode);
    con.segment = con.startsegment = mode == 1 ? 0xB000 : mode == 2 ? 0xB800 : 0;
    con.rows = static_cast<uint16_t>(rows);
    brkflag = 0;
    abortflag = 0;
    screenlines = 0;
    macropreset();
    // A fresh, blank screen in the built-in colours.
    host::TextBuffer& video = host::textbuffer();
    video = host::TextBuffer{};
    video.mode = mode == 1 || mode == 2 ? mode : 0;
    // 0x0720 is a blank (0x20) with attribute 0x07.
    video.resize(rows, 0x0720);
    scrcolors(0);
    scrattr(Attr::normal);
    // Cleared a second time so that anything the colour set-up wrote is not taken for the
    // program's output.
    m.stream_.clear();
}

void keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) memory().keys_.push_back(c);
}

void type(std::string_view text) {
    // The cast keeps characters above 127 positive; as negative numbers they would look like no
    // key to peekkey.
    for (char c : text) memory().keys_.push_back(static_cast<uint8_t>(c));
}

void lose_screen() { memory().keys_.push_back(host::SCREEN_LOST); }

size_t pending() { return memory().keys_.size(); }

// A row outside the screen gives an empty string. Cells are two bytes, character then attribute,
// hence the step of 2 here and the extra 1 in attr().
std::string row(int r) {
    const host::TextBuffer& video = host::textbuffer();
    std::string text;
    if (r < 0 || r >= video.rows()) return text;
    for (int c = 0; c < host::VIDEO_COLUMNS; ++c) text += static_cast<char>(video.cells[r * host::ROW_BYTES + c * 2]);
    return text;
}

uint8_t attr(int r, int c) {
    const host::TextBuffer& video = host::textbuffer();
    if (r < 0 || r >= video.rows() || c < 0 || c >= host::VIDEO_COLUMNS) return 0;
    return video.cells[r * host::ROW_BYTES + c * 2 + 1];
}

std::string stream() { return memory().stream_; }

std::string take_stream() {
    std::string s;
    s.swap(memory().stream_);
    return s;
}

// Removes carriage returns and each ESC [ sequence up to the first of the listed final letters:
// "\x1b[1mHi\r\n" becomes "Hi\n". A sequence with no such letter after it is copied as it stands,
// and bell characters stay in.
std::string plain(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') continue;
        if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            size_t end = raw.find_first_of("ABCDHJKfmhl", i + 2);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

std::string take_text() { return plain(take_stream()); }

uint16_t cursor() { return con.reg_cursor; }

int bells() { return memory().bells_; }

// Depends on the layout in force at the time of the call, so set `con.pfibm` first. The scan code
// goes in the high byte, F1 being 0x3B. On the IBM PC layout PF3 is physical key 2*3-1 = 5, giving
// 0x3F00, and PF7 is 2*(7-5) = 4, giving 0x3E00. PF1 and PF10 are the same on both layouts;
// numbers outside 1 to 10 give 0.
uint16_t pfkey(int n) {
    if (n < 1 || n > 10) return 0;
    if (!con.pfibm || n == 1 || n == 10) return static_cast<uint16_t>((0x3A + n) << 8);
    // On the IBM PC layout PF2-PF5 are F3, F5, F7, F9 and PF6-PF9 are F2, F4, F6, F8.
    int physical = n <= 5 ? 2 * n - 1 : 2 * (n - 5);
    return static_cast<uint16_t>((0x3A + physical) << 8);
}

}  // namespace testcon
