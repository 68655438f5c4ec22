// A terminal that takes the bytes and drops them, counting them.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/terminal.h"

// Adds the sizes passed to write and report into one running total, sent. Both key calls return
// -1, and size returns false without setting its two arguments; the remaining calls do nothing.
class NullTerminal final : public host::ConsoleBackend {
public:
    void write(std::string_view bytes) override { sent += bytes.size(); }
    void report(std::string_view text) override { sent += text.size(); }
    void bell() override {}
    void touched() override {}
    void flush() override {}
    int readkey() override { return -1; }
    int peekkey() override { return -1; }
    void release() override {}
    bool size(int&, int&) override { return false; }
    size_t sent = 0;
};
