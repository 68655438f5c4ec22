// The real terminal: standard input read raw and decoded into key codes,
// standard output written through one buffer that keeps call order, the
// direct screen modes repainted from the text buffer by difference, and the
// terminal put back as it was found on every way out: release, exit, the
// termination signals and the fatal ones (which are then raised again).
#include "host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/cp437.h"
#include "host/keydecode.h"
#include "host/video.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
// Long output reaches the terminal at least this often; an ESC with nothing
// after it for this long is the ESC key.
constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(50);
constexpr int ESC_TIMEOUT_MS = 50;

// State the signal handlers touch: plain values only.
volatile uint16_t* break_flag = nullptr;
volatile sig_atomic_t terminal_raw = 0;
volatile sig_atomic_t screen_lost = 0;   // SIGWINCH/SIGCONT: repaint whole
struct termios found_termios;
struct termios raw_termios;
bool have_found_termios = false;

constexpr char RESET_LOOK[] = "\x1b[0m\x1b[?25h";

void write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;   // the terminal is gone: nothing sensible is left to do
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
}

// Safe inside a signal handler.
void restore_now() {
    if (!terminal_raw) return;
    terminal_raw = 0;
    write_all(STDOUT_FILENO, RESET_LOOK, sizeof RESET_LOOK - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &found_termios);
}

void on_break(int) {
    if (break_flag) *break_flag = 1;
}

void on_lost(int sig) {
    if (sig == SIGCONT && terminal_raw) tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios);
    screen_lost = 1;
}

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous[sizeof ending_signals / sizeof ending_signals[0]];

void on_ending(int sig, siginfo_t* info, void*) {
    restore_now();
    for (size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i)
        if (ending_signals[i] == sig) sigaction(sig, &previous[i], nullptr);
    // A real fault happens again on return and reaches the previous handler
    // with its true address; anything sent is sent again.
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
    if (!fault) raise(sig);
}

void install_signals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_break;
    sa.sa_flags = 0;   // no SA_RESTART: a wait in progress sees EINTR and goes on
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = on_lost;
    sigaction(SIGWINCH, &sa, nullptr);
    sigaction(SIGCONT, &sa, nullptr);
    // A printer command or reader that went away, or a file grown to the
    // size limit the user set, makes the write fail with an error the
    // program reports, instead of ending the program.
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
    sigaction(SIGXFSZ, &sa, nullptr);
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = on_ending;
    sa.sa_flags = SA_SIGINFO;
    for (size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i)
        sigaction(ending_signals[i], &sa, &previous[i]);
}

class RealTerminal final : public ConsoleBackend {
public:
    RealTerminal() {
        if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &found_termios) == 0) {
            have_found_termios = true;
            raw_termios = found_termios;
            raw_termios.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
            raw_termios.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            raw_termios.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
            raw_termios.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
            raw_termios.c_cflag |= CS8;
            raw_termios.c_cc[VMIN] = 1;
            raw_termios.c_cc[VTIME] = 0;
        }
        out_tty_ = isatty(STDOUT_FILENO) == 1;
        decoder_.from_terminal(have_found_termios);
        install_signals();
        std::atexit([] { restore_now(); });
        last_flush_ = Clock::now();
    }

    // At exit, what is still buffered reaches the terminal (before the
    // restore registered above runs).
    ~RealTerminal() override {
        if (!out_.empty()) write_all(STDOUT_FILENO, out_.data(), out_.size());
    }

    void write(std::string_view bytes) override {
        take_over();
        out_.append(bytes);
        touched();
    }

    void report(std::string_view text) override {
        take_over();
        if (!out_tty_) {
            out_.append(text);   // a file or a pipe gets the report as it is
        } else {
            // On the terminal a report is text like any other: its control
            // bytes are shown, never acted on, and code page 437 is shown as
            // such.
            for (char c : text) {
                if (c == '\n') out_ += "\r\n";
                else append_glyph(out_, static_cast<uint8_t>(c));
            }
        }
        touched();
    }

    void bell() override { write("\a"); }

    void touched() override {
        // The clock is read every few outputs only: a listing makes output
        // calls by the hundred thousand.
        if (++touches_ % 64 == 0 && Clock::now() - last_flush_ >= FLUSH_INTERVAL) flush();
    }

    void flush() override {
        take_over();
        TextBuffer& video = textbuffer();
        if (screen_lost && video.mode != 0) {
            screen_lost = 0;
            shown_.forget();
        }
        if (video.mode != 0) {
            int rows = 0, columns = 0;
            if (size(rows, columns)) {
                shown_.rows = rows;
                shown_.columns = columns;
            }
            if (rows > 0 && (rows < video.rows() || columns < VIDEO_COLUMNS)) {
                toosmall(rows, columns, video.rows());
            } else {
                toosmall_ = false;
                out_ += "\x1b[?25l";
                out_ += repaint(video, shown_);
                out_ += "\x1b[?25h";
            }
        } else {
            // Mode 0 writes on the screen itself: a direct mode coming back
            // repaints it whole.
            shown_.forget();
        }
        write_all(STDOUT_FILENO, out_.data(), out_.size());
        out_.clear();
        last_flush_ = Clock::now();
    }

    int readkey() override {
        flush();
        for (;;) {
            uint16_t key;
            if (decoder_.next(key)) return key;
            if (ended_) {
                decoder_.timeout();
                return decoder_.next(key) ? key : -1;
            }
            if (screen_lost) {
                if (textbuffer().mode == 0) {
                    screen_lost = 0;
                    return SCREEN_LOST;
                }
                flush();
            }
            if (!fill(decoder_.incomplete() ? ESC_TIMEOUT_MS : -1)) decoder_.timeout();
        }
    }

    int peekkey() override {
        if (!decoder_.ready() && !ended_) {
            if (!fill(0) && decoder_.incomplete() && Clock::now() - last_byte_ >= std::chrono::milliseconds(ESC_TIMEOUT_MS))
                decoder_.timeout();
        }
        return decoder_.ready() ? decoder_.front() : -1;
    }

    void release() override {
        flush();
        // A cleared direct-mode screen is handed back in the terminal's own
        // colours; one with text on it (the shell's "type EXIT" line) stays
        // as it is, the cursor under the text.
        const TextBuffer& video = textbuffer();
        bool blank = true;
        for (size_t i = 0; i < video.cells.size() && blank; i += 2) blank = video.cells[i] == ' ';
        if (video.mode != 0 && blank) write_all(STDOUT_FILENO, "\x1b[0m\x1b[H\x1b[2J", 11);
        restore_now();
        shown_.forget();
    }

    bool size(int& rows, int& columns) override {
        struct winsize ws;
        if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
        rows = ws.ws_row;
        columns = ws.ws_col;
        return true;
    }

private:
    // Makes the terminal raw again after a release (or for the first time).
    void take_over() {
        if (terminal_raw || !have_found_termios) return;
        if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_termios) == 0) terminal_raw = 1;
        shown_.forget();
    }

    // Reads what standard input has within timeout_ms (-1: as long as it
    // takes) into the decoder; false when nothing came in time.
    bool fill(int timeout_ms) {
        take_over();
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&p, 1, timeout_ms);
        if (ready < 0) return errno == EINTR;   // a signal: look again
        if (ready == 0) return false;
        unsigned char bytes[256];
        ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) {
            ended_ = true;
            return true;
        }
        for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
        last_byte_ = Clock::now();
        return true;
    }

    bool interactive() override { return have_found_termios; }

    // A terminal made smaller than the screen: it says so instead of
    // showing a screen cut off (prompts and all), once for each size, and
    // the screen is repainted whole when the terminal is large enough again.
    void toosmall(int rows, int columns, int wanted_rows) {
        shown_.forget();
        if (toosmall_ && rows == small_rows_ && columns == small_columns_) return;
        toosmall_ = true;
        small_rows_ = rows;
        small_columns_ = columns;
        char notice[96];
        std::snprintf(notice, sizeof notice, "\x1b[0m\x1b[H\x1b[2JTerminal is %dx%d, needs %dx%d", columns, rows,
                      VIDEO_COLUMNS, wanted_rows);
        out_ += notice;
    }

    unsigned touches_ = 0;
    bool toosmall_ = false;
    int small_rows_ = 0, small_columns_ = 0;
    bool ended_ = false;
    bool out_tty_ = false;
    std::string out_;
    Clock::time_point last_flush_;
    Clock::time_point last_byte_;
    KeyDecoder decoder_;
    ShownScreen shown_;
};

ConsoleBackend* installed = nullptr;

}  // namespace

ConsoleBackend& console() {
    if (installed) return *installed;
    static RealTerminal terminal;
    return terminal;
}

void set_console(ConsoleBackend* backend) { installed = backend; }

void set_break_flag(volatile uint16_t* flag) { break_flag = flag; }

bool break_wanted() {
    constexpr int ctrl_c = 3;
    return (break_flag != nullptr && *break_flag != 0) || console().peekkey() == ctrl_c;
}

namespace {

class QuietConsole final : public ConsoleBackend {
public:
    void write(std::string_view) override {}
    void report(std::string_view) override {}
    void bell() override {}
    void touched() override {}
    void flush() override {}
    // N, then ESC, and so on: a question of Y or N gets no, a line being
    // typed is given up, any other wait goes on; no dialogue can go round
    // for ever.
    int readkey() override { return (answered_++ % 2) ? 27 : 'N'; }
    int peekkey() override { return -1; }
    void release() override {}
    bool size(int&, int&) override { return false; }
    bool interactive() override { return false; }

private:
    unsigned answered_ = 0;
};

}  // namespace

void quiet_console() {
    static QuietConsole quiet;
    set_console(&quiet);
}

bool errors_on_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace host
