// Runs a program in a real terminal (a detached tmux session on a private
// server) so whole-program tests type keys and read the screen as a user
// would.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scratch.h"

class TmuxSession {
public:
    // Starts `command` (run by sh) in an 80x25 terminal, in directory `cwd`.
    TmuxSession(const std::string& command, const std::string& cwd, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys in tmux send-keys notation ("Enter", "C-d", "F3", "M-g") or, with
    // literal, text typed as is.
    void send(const std::string& keys, bool literal = false);
    void type(const std::string& text) { send(text, true); }
    // The terminal changes size, as when the user drags its window.
    void resize(int columns, int rows);
    // The visible screen, rows joined by '\n'.
    std::string screen() const;
    // The same with the SGR sequences of the text's attributes.
    std::string screen_attributes() const;
    // Waits up to `seconds` for `text` to appear; true when it did.
    bool wait_for(const std::string& text, double seconds = 10) const;
    // Waits until `text` stands on the screen at least `count` times.
    bool wait_for_count(const std::string& text, int count, double seconds = 10) const;
    // Waits until `text` is no longer on the screen.
    bool wait_gone(const std::string& text, double seconds = 10) const;
    // Waits until the terminal's cursor stands at column, row (0-based).
    bool wait_cursor(int column, int row, double seconds = 10) const;
    // Waits for the program to end; true when it did.
    bool wait_exit(double seconds = 10) const;
    bool alive() const;

private:
    std::string tmux(const std::string& args) const;
    std::string socket_;
};

using TempDir = scratch::Dir;

// The selection and sort dialogue of F, P and C as a user answers it:
// `command`, then `options` at the selection options and `keys` at the
// sort keys (each followed by Enter; empty: every file, unsorted).
void select_and_sort(TmuxSession& s, const std::string& command, const std::string& options = "",
                     const std::string& keys = "");

// The rows of a screen as screen() gives it, each without the blanks at
// its end.
std::vector<std::string> rows_of(const std::string& screen);

// A start in a folder without a database, as a user meets it: Enter at
// "Name of input file" and at its "not found", up to the main menu.
void to_menu(TmuxSession& s);

// Runs a shell command and returns its standard output.
std::string run_capture(const std::string& command);
