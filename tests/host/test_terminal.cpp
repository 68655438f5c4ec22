// The real terminal back end, run in a child process on a pseudo-terminal:
// raw while the program runs, the terminal exactly as found after every way
// out, keys decoded as they arrive (with the ESC timeout), SIGINT only a
// break, the end of piped input, and what a change of screen mode shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/console.h"
#include "host/terminal.h"
#include "host/video.h"

namespace {

// An ordinary cooked terminal, the state the program finds.
struct termios cooked() {
    struct termios t;
    // Slots not set below must be zero, since same_settings compares the whole c_cc array.
    std::memset(&t, 0, sizeof t);
    // The flags the tests later expect to be off while the program runs are all on here, so
    // finding them off proves that the back end changed them.
    t.c_iflag = ICRNL | IXON | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | CLOCAL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = 28;
    t.c_cc[VERASE] = 127;
    t.c_cc[VEOF] = 4;
    t.c_cc[VMIN] = 1;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// Line speeds are not part of the comparison; the four flag words and the control characters are.
bool same_settings(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// One child process and the master side of its terminal. The output only grows, so searches see
// everything since the start. Nothing is released automatically: each test waits for the child and
// closes the master itself.
struct Child {
    pid_t pid = -1;
    int master = -1;
    std::string output;

    // Reads the child's output until it holds `marker` (true) or the time is up.
    bool read_until(const std::string& marker, int ms = 5000) {
        // The end time is fixed once and each poll gets only what is left of it, so output that
        // trickles in cannot stretch the wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output.find(marker) == std::string::npos) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
            if (left <= 0) return false;
            struct pollfd p = {master, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the loop head, which checks the time
            // again.
            if (poll(&p, 1, left) <= 0) continue;
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            // On Linux, reading the master fails once the child's side is closed, so a child that
            // ended early is noticed at once; what it wrote before stays in the output.
            if (n <= 0) return false;
            output.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    void send(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Draining stops after 300 ms or when the terminal closes; waitpid then waits without limit.
    // The result is the raw status, to be read with WIFEXITED and its relatives.
    int wait() {
        // Keep reading so the child never blocks on a full terminal.
        read_until("\x01never\x01", 300);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Both sides of a pseudo-terminal share one set of settings, so the parent can read through
    // the master what the child has set, even after the child has ended.
    struct termios settings() const {
        struct termios t;
        tcgetattr(master, &t);
        return t;
    }
};

template <typename Body>
Child spawn(Body body) {
    Child c;
    struct termios t = cooked();
    struct winsize ws = {25, 80, 0, 0};
    // The child gets the new terminal as its standard input, output and error, already cooked and
    // 25 rows by 80 columns; the parent gets the master.
    c.pid = forkpty(&c.master, nullptr, &t, &ws);
    if (c.pid == 0) {
        host::set_console(nullptr);
        body(host::console());
        // Leaves without exit handlers, so the test program's own cleanup does not run a second
        // time in the child. The body must therefore release the terminal itself if it wants that
        // done.
        _exit(0);
    }
    return c;
}

// Tells the parent that the back end is up. The parent waits for this text before it looks at the
// settings or sends keys and signals.
void ready(host::ConsoleBackend& terminal) {
    terminal.write("READY");
    terminal.flush();
}

// The trailing underscores keep these names apart from the signal macros of signal.h.
enum class Way { RELEASE, EXIT, SIGTERM_, SIGHUP_, ABORT, FAULT };

TEST(Terminal, RawWhileRunningAndRestoredOnEveryWayOut) {
    struct Case {
        const char* what;
        Way way;
    } cases[] = {
        {"release", Way::RELEASE}, {"exit", Way::EXIT}, {"SIGTERM", Way::SIGTERM_},
        {"SIGHUP", Way::SIGHUP_},  {"abort", Way::ABORT}, {"fault", Way::FAULT},
    };
    for (const Case& c : cases) {
        Way way = c.way;
        Child child = spawn([way](host::ConsoleBackend& terminal) {
            ready(terminal);
            // Holds the child in raw mode until the parent has looked at the settings. A key then
            // lets it go on to its way out, while the two signal cases are killed here.
            terminal.readkey();
            if (way == Way::RELEASE) {
                terminal.release();
                _exit(0);
            }
            if (way == Way::EXIT) {
                terminal.write("LAST WORDS");   // buffered, never flushed by hand
                // Unlike _exit this runs the exit handlers, which must both send the buffered text
                // and restore the terminal.
                std::exit(0);
            }
            if (way == Way::ABORT) std::abort();
            if (way == Way::FAULT) {
                // The fault is intended; volatile keeps the compiler from dropping the store.
                volatile int* nowhere = nullptr;
                *nowhere = 1;
            }
            terminal.readkey();
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(child.read_until("READY")) << c.what;
        struct termios running = child.settings();
        EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.what;
        EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u) << c.what;
        EXPECT_EQ(running.c_oflag & OPOST, 0u) << c.what;
        if (way == Way::SIGTERM_) kill(child.pid, SIGTERM);
        else if (way == Way::SIGHUP_) kill(child.pid, SIGHUP);
        else child.send("k");
        int status = child.wait();
        EXPECT_TRUE(same_settings(child.settings(), cooked())) << c.what;
        // The way out must reset the colours and show the cursor again, besides restoring the
        // settings.
        EXPECT_NE(child.output.find("\x1b[0m\x1b[?25h"), std::string::npos) << c.what;
        // Text still in the buffer has to come out before the closing sequences, not after them or
        // not at all.
        if (way == Way::EXIT) EXPECT_NE(child.output.find("LAST WORDS\x1b[0m\x1b[?25h"), std::string::npos);
        // The child must still die of the signal after restoring the terminal, so that its parent
        // sees the true cause.
        if (way == Way::SIGTERM_) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
        if (way == Way::SIGHUP_) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << c.what;
        if (way == Way::ABORT) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << c.what;
        // Here any end but a normal exit with 0 will do, whether by a signal or with an error
        // status.
        if (way == Way::FAULT) EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        close(child.master);
    }
}

TEST(Terminal, KeysAsTheyArriveWithTheEscTimeout) {
    Child child = spawn([](host::ConsoleBackend& terminal) {
        ready(terminal);
        for (;;) {
            int key = terminal.readkey();
            char text[16];
            std::snprintf(text, sizeof text, "%04X ", key);
            terminal.write(text);
            // A negative key is the end of input; without that test the child would loop for ever
            // once the terminal is gone.
            if (key == 'q' || key < 0) break;
        }
        terminal.write("END");
        terminal.flush();
        terminal.release();
    });
    ASSERT_TRUE(child.read_until("READY"));
    // ESC O P is F1 and gives 3B00. The next line sends Ctrl-Left, 7300, and Ctrl-C, which arrives
    // as the plain key 0003 because raw mode raises no signal for it.
    child.send("\x1bOP");
    child.send("\x1b[1;5D\x03");
    child.send("\x1b");
    // The pause must outlast the ESC timeout; otherwise the a sent next could be taken as part of
    // an escape sequence instead of a key after a lone ESC.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 7F, which the terminal sends for the erase key, must come out as 0008; q ends the child's
    // loop.
    child.send("a\x7fq");
    ASSERT_TRUE(child.read_until("END"));
    EXPECT_NE(child.output.find("3B00 7300 0003 001B 0061 0008 0071 END"), std::string::npos) << child.output;
    child.wait();
    close(child.master);
}

TEST(Terminal, ReportTextOnTheTerminalIsShownNotActedOn) {
    Child child = spawn([](host::ConsoleBackend& terminal) {
        ready(terminal);
        terminal.report("a\x1b[2Jb\x81\n");
        terminal.write("END");
        terminal.release();
    });
    ASSERT_TRUE(child.read_until("END"));
    // ESC appears as the left arrow code page 437 has at that place, so the clear sequence is only
    // text; 81 becomes a u with two dots in UTF-8. The line end needs its own carriage return, as
    // raw mode no longer adds one.
    EXPECT_NE(child.output.find("a\xe2\x86\x90[2Jb\xc3\xbc\r\nEND"), std::string::npos) << child.output;
    child.wait();
    close(child.master);
}

// Volatile because it changes behind the running code when the signal comes. After the fork the
// child has its own copy, so the parent learns the value only from the text the child prints.
volatile uint16_t breakflag = 0;

TEST(Terminal, SigintOnlySetsTheBreakFlag) {
    Child child = spawn([](host::ConsoleBackend& terminal) {
        host::set_break_flag(&breakflag);
        ready(terminal);
        // The interrupt must not end this wait: the key returned has to be the x sent later, 0078.
        int key = terminal.readkey();
        char text[32];
        std::snprintf(text, sizeof text, "brk=%d key=%04X END", breakflag, key);
        terminal.write(text);
        terminal.release();
    });
    ASSERT_TRUE(child.read_until("READY"));
    kill(child.pid, SIGINT);
    // Gives the signal time to be handled before the key, so the flag is set when the child prints
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    child.send("x");
    ASSERT_TRUE(child.read_until("END"));
    EXPECT_NE(child.output.find("brk=1 key=0078"), std::string::npos) << child.output;
    int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(child.master);
}

TEST(Terminal, PipedInputIsDecodedUntilItEnds) {
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        // If the child kept this write end open, its own copy would hold the pipe open and the end
        // of input would never come.
        close(in[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        host::set_console(nullptr);
        host::ConsoleBackend& terminal = host::console();
        int a = terminal.readkey(), enter = terminal.readkey(), f1 = terminal.readkey(), esc = terminal.readkey();
        int end = terminal.readkey();
        // One bit for each key, 31 when all are right. A status of 23, for instance, lacks the 8
        // and points to the final ESC.
        _exit((a == 'a') + 2 * (enter == 13) + 4 * (f1 == 0x3B00) + 8 * (esc == 27) + 16 * (end == -1));
    }
    close(in[0]);
    // The last ESC has nothing after it, so the end of the pipe must settle it as a key before the
    // next read reports -1. The terminating zero of the string is not sent.
    const char data[] = "a\n\x1bOP\x1b";
    ASSERT_EQ(write(in[1], data, sizeof data - 1), static_cast<ssize_t>(sizeof data - 1));
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 31);
}

// The text after `marker` in the child's output (empty when it is missing).
std::string after(const std::string& output, const std::string& marker) {
    size_t at = output.find(marker);
    return at == std::string::npos ? std::string() : output.substr(at + marker.size());
}

TEST(Terminal, DirectModeAfterModeZeroIsRepaintedWhole) {
    Child child = spawn([](host::ConsoleBackend& terminal) {
        host::TextBuffer& video = host::textbuffer();
        video = host::TextBuffer{};
        // A cell holds the attribute in the high byte and the character in the low one, so 0720 is
        // a blank in attribute 07.
        video.resize(25, 0x0720);
        video.mode = 2;
        video.store(0, 'Q', 0x07);
        ready(terminal);
        // Mode 0 clears the terminal; the same cells must come back.
        video.mode = 0;
        // This goes straight to the terminal and wipes the Q there, while the cell in the buffer
        // stays as it was.
        terminal.write("\x1b[H\x1b[2JZAP");
        terminal.flush();
        // No cell has changed since the last painting, so sending only the differences would show
        // nothing; a Q after ZAP proves that all was painted again.
        video.mode = 2;
        terminal.flush();
        terminal.write("END");
        terminal.release();
    });
    ASSERT_TRUE(child.read_until("END"));
    EXPECT_NE(after(child.output, "ZAP").find('Q'), std::string::npos) << child.output;
    child.wait();
    close(child.master);
}

TEST(Terminal, LeavingADirectModeShowsItsLastCellsFirst) {
    Child child = spawn([](host::ConsoleBackend& terminal) {
        ready(terminal);
        con.mode = ScreenMode::colour;
        // In this mode the text goes into the screen cells and is not flushed here, so it can be
        // lost if the mode changes first.
        scrputs("direct", To::screen);
        // No key wait in between: the switch itself must show the cells.
        con.mode = ScreenMode::dos;
        scrputs("ZAP", To::screen);
        conflush();
        terminal.write("END");
        terminal.release();
    });
    ASSERT_TRUE(child.read_until("END"));
    std::string shown = after(child.output, "READY");
    size_t direct = shown.find("direct"), zap = shown.find("ZAP");
    EXPECT_NE(direct, std::string::npos) << child.output;
    // The cells must reach the terminal before the text written after the switch, or they would
    // land on top of it.
    EXPECT_LT(direct, zap) << child.output;
    child.wait();
    close(child.master);
}

}  // namespace
