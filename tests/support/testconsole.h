// The in-memory console for tests: a scripted key queue in, the cell array
// (direct modes) or the exact byte stream (mode 0) out. When the program asks
// for a key and the queue is empty, OutOfKeys is thrown so the test fails
// instead of hanging.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testcon {

struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("the program asked for a key the test did not script") {}
};

// Installs the in-memory back end with screen mode 0, 1 or 2 and `rows`
// rows, resets the console state to its defaults and empties the queues.
void start(int mode, int rows = 25);
// Queue key codes (ordinary characters or scan code * 256) as the keyboard
// sends them: function keys are physical keys, which getkey renumbers on the
// IBM PC layout (the default). pfkey(n) is the key that getkey returns as PF n.
void keys(std::initializer_list<uint16_t> codes);
uint16_t pfkey(int n);
// Queue the characters of a text as ordinary keys.
void type(std::string_view text);
// Queue a change of the terminal's size: the key wait that reaches it finds
// the screen lost.
void lose_screen();
// Keys still queued.
size_t pending();
// Direct modes: the characters of row r (80 of them) and one cell's attribute.
std::string row(int r);
uint8_t attr(int r, int c);
// Mode 0: every byte written to the terminal since start() or the last take.
std::string stream();
std::string take_stream();
// Mode-0 bytes as text: line ends as line feeds, the attribute, cursor and
// erase sequences left out.
std::string plain(std::string_view raw);
std::string take_text();
// The cursor position last written to the cursor registers (cell index).
uint16_t cursor();
// Number of bells sounded.
int bells();

}  // namespace testcon
