/*
 * Runs a program under tmux by shelling out: each method builds one tmux command line, and
 * run_capture returns what it prints. Keys go in through send-keys, and the screen comes back as
 * text through capture-pane. Since the program answers in its own time, the wait methods look
 * again every 50 ms until the screen, cursor or pane state fits or the time is up. Callers wait
 * for a prompt before they send the key that answers it.
 */
#include "tests/e2e/tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Makes one sh word of any text. A quote inside closes the string, adds an escaped quote and opens
// it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Keeps the socket names of one process apart; the random number in the name does so between
// processes.
int session_counter = 0;

}  // namespace

std::string run_capture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

TmuxSession::TmuxSession(const std::string& command, const std::string& cwd, int columns, int rows) {
    socket_ = "dkmtest" + std::to_string(std::random_device{}()) + "_" + std::to_string(session_counter++);
    // The program runs on the test clock, so its start-up pause takes no
    // time; a test that needs a given moment sets DKMTESTCLOCK itself.
    tmux("-f /dev/null new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -e DKMTESTCLOCK=now -c " + quote(cwd) + " " + quote(command));
    // Keeps the pane after the program ends, so that its last screen can still be read and alive()
    // can ask for pane_dead.
    tmux("set-option -t t remain-on-exit on");
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const {
    // -L gives each session its own server, which is why the destructor can use kill-server
    // without ending other sessions.
    return run_capture("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxSession::send(const std::string& keys, bool literal) {
    // "--": text that starts with "-" (a sort key list) is not an option.
    tmux(std::string("send-keys -t t ") + (literal ? "-l " : "") + "-- " + quote(keys));
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t t"); }

std::vector<std::string> rows_of(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    // Empty rows are kept, so an index into the result is the row on the screen.
    for (std::string r; std::getline(in, r);) {
        while (!r.empty() && r.back() == ' ') r.pop_back();
        rows.push_back(r);
    }
    return rows;
}

std::string TmuxSession::screen_attributes() const { return tmux("capture-pane -e -p -t t"); }

bool TmuxSession::wait_for(const std::string& text, double seconds) const { return wait_for_count(text, 1, seconds); }

bool TmuxSession::wait_for_count(const std::string& text, int count, double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string shown = screen();
        int found = 0;
        // Going on from at + 1 counts overlapping matches too: "aa" stands twice in "aaa".
        for (size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++found;
        if (found >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

bool poll_until(double seconds, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

bool TmuxSession::wait_gone(const std::string& text, double seconds) const {
    return poll_until(seconds, [&] { return screen().find(text) == std::string::npos; });
}

bool TmuxSession::wait_cursor(int column, int row, double seconds) const {
    // tmux ends its answer with a newline. Comparing the whole of it keeps "0,1" from matching
    // "0,14".
    std::string want = std::to_string(column) + "," + std::to_string(row) + "\n";
    return poll_until(seconds, [&] { return tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'") == want; });
}

bool TmuxSession::alive() const { return tmux("display-message -p -t t '#{pane_dead}'").rfind("0", 0) == 0; }

bool TmuxSession::wait_exit(double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!alive()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void to_menu(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Name of input file", 15)) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("not found - hit any key")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
}

void select_and_sort(TmuxSession& s, const std::string& command, const std::string& options, const std::string& keys) {
    s.type(command);
    ASSERT_TRUE(s.wait_for("ESC to abort:")) << s.screen();
    if (!options.empty()) s.type(options);
    s.send("Enter");
    // The first prompt's text also ends this one, so the wait needs the longer text to tell them
    // apart.
    ASSERT_TRUE(s.wait_for("RETURN for unsorted, ESC to abort:")) << s.screen();
    if (!keys.empty()) s.type(keys);
    s.send("Enter");
}
