// The console back end: where the console layer's output goes and where its
// keys come from. Chosen once per run: the real terminal (standard input and
// output, raw, restored on every way out), or the in-memory screen of the
// tests. The direct screen modes write into host::textbuffer() and the back
// end shows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

constexpr int SCREEN_LOST = -2;

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // Bytes for the terminal, already in its character set (the stream of
    // the DOS-calls screen mode).
    virtual void write(std::string_view bytes) = 0;
    // Report text bound for standard output (lines end in a line feed).
    virtual void report(std::string_view text) = 0;
    virtual void bell() = 0;
    // Output happened: a chance to flush or repaint during long output.
    virtual void touched() = 0;
    // Everything written so far reaches the terminal (and the text buffer
    // is shown there).
    virtual void flush() = 0;
    // Waits for one key; its code, or -1 when input has ended, or
    // SCREEN_LOST when the terminal changed size (or came back from a stop)
    // while the stream mode waited: what it shows is then no longer what
    // was written, and only the caller knows what to put back. The direct
    // modes are repainted from the text buffer instead.
    virtual int readkey() = 0;
    // The next key without taking it, -1 when none is waiting. Never blocks.
    virtual int peekkey() = 0;
    // Puts the terminal back as it was found (before the shell, at exit);
    // the next output or key wait takes it over again.
    virtual void release() = 0;
    // The terminal's size, false when it has none.
    virtual bool size(int& rows, int& columns) = 0;
    // True when a person types the keys; false when they come from a file
    // or a pipe, where nobody reads a banner and no key is typed by
    // mistake.
    virtual bool interactive() { return true; }
};

// The back end in force; the real terminal unless another was installed.
ConsoleBackend& console();
// Installs a back end (the tests' in-memory screen); null returns to the
// real terminal.
void set_console(ConsoleBackend* backend);
// Installs the back end of a run without a screen: output goes nowhere and
// every wait for a key is answered at once, no to every question.
void quiet_console();
// True when standard error is a terminal, where a run without a screen may
// keep a progress line.
bool errors_on_terminal();
// Where the break handler writes: SIGINT sets *flag to 1 from then on.
void set_break_flag(volatile uint16_t* flag);
// True when the user asked to break off: the break flag is up, or a
// Ctrl-C is the next key (left for the console to take). For waits the
// program cannot avoid, such as a printer command that stops reading.
bool break_wanted();

}  // namespace host
