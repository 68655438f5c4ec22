// A console for the fuzz targets: output goes nowhere and every wait is
// answered at once, so no input can make a target stop for a key.
#pragma once

#include <string_view>

#include "host/terminal.h"

namespace fuzzsupport {

class QuietConsole final : public host::ConsoleBackend {
public:
    void write(std::string_view) override {}
    void report(std::string_view) override {}
    void bell() override {}
    void touched() override {}
    void flush() override {}
    int readkey() override { return ' '; }
    int peekkey() override { return -1; }
    void release() override {}
    bool size(int&, int&) override { return false; }
};

inline void quiet_console() {
    static QuietConsole quiet;
    host::set_console(&quiet);
}

}  // namespace fuzzsupport
