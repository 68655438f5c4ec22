// The command is started directly, without a shell, so that one that
// cannot be started is known at once (and reported as a printer that
// cannot be opened) rather than after a shell has said so on the screen.
// Shell syntax is still there for whoever wants it: DKMPRN="sh -c '...'".
#include "host/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/terminal.h"

extern char** environ;

namespace host {

namespace {

// The one printer command running; -1 when none.
pid_t printer_pid = -1;

// How often a wait on the printer looks for a break.
constexpr int kBreakCheckMs = 50;

// The pipe to the command, written without blocking: bytes the command
// has not taken yet wait in `pending`.
struct PrinterPipe {
    int fd = -1;
    std::string pending;
    bool failed = false;
    bool abandoned = false;   // the listing was broken off: nothing more is sent
};
// The pipe of the command running, when one is.
PrinterPipe* printer_pipe = nullptr;

// Sends what is pending until it is all gone (true), the command is gone
// or the pipe failed (false, and `failed` sticks), or the user breaks off
// (true, the rest still pending).
bool drain(PrinterPipe& pipe) {
    size_t sent = 0;
    while (sent < pipe.pending.size() && !pipe.failed) {
        ssize_t put = ::write(pipe.fd, pipe.pending.data() + sent, pipe.pending.size() - sent);
        if (put > 0) {
            sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            if (break_wanted()) break;
            pollfd ready{pipe.fd, POLLOUT, 0};
            poll(&ready, 1, kBreakCheckMs);
            continue;
        }
        pipe.failed = true;
    }
    pipe.pending.erase(0, sent);
    return !pipe.failed;
}

ssize_t pipe_write(void* cookie, const char* data, size_t n) {
    auto& pipe = *static_cast<PrinterPipe*>(cookie);
    if (pipe.abandoned) return static_cast<ssize_t>(n);
    pipe.pending.append(data, n);
    return drain(pipe) ? static_cast<ssize_t>(n) : -1;
}

// What the command has not taken yet is sent before the pipe closes,
// unless the user breaks off.
int pipe_close(void* cookie) {
    auto* pipe = static_cast<PrinterPipe*>(cookie);
    bool ok = pipe->abandoned || (drain(*pipe) && pipe->pending.empty());
    ok = close(pipe->fd) == 0 && ok;
    delete pipe;
    printer_pipe = nullptr;
    return ok ? 0 : -1;
}

// Starts `argv` with its standard input from `input`, its output and
// messages to /dev/null, and the usual signal dispositions (the program
// ignores SIGPIPE and SIGXFSZ for itself). -1 when it cannot be started.
pid_t spawn(std::vector<char*>& argv, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t none;
    sigemptyset(&none);
    pid_t pid = -1;
    bool ready = posix_spawn_file_actions_adddup2(&actions, input, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
                 posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
                 posix_spawnattr_setsigmask(&attr, &none) == 0 &&
                 posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    if (ready && posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Grace given to the command of a listing broken off: time to take the
// end of its input (lp queues what it got) before it is stopped.
constexpr int kAbandonGraceMs = 2000;

// Waits for the command to end; false unless it succeeded. A break during
// the wait stops it, and so does the end of the grace for `abandoned`.
bool wait_printer(bool abandoned) {
    int status = 0;
    bool stopped = false;
    for (int waited_ms = 0;; waited_ms += kBreakCheckMs) {
        pid_t ended = waitpid(printer_pid, &status, stopped ? 0 : WNOHANG);
        if (ended < 0 && errno == EINTR) continue;
        if (ended != 0) {
            printer_pid = -1;
            return !stopped && !abandoned && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (break_wanted() || (abandoned && waited_ms >= kAbandonGraceMs)) {
            kill(printer_pid, SIGTERM);
            stopped = true;
            continue;
        }
        poll(nullptr, 0, kBreakCheckMs);
    }
}

}  // namespace

bool command_words(const std::string& command, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inword = false;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (c == ' ' || c == '\t') {
            if (inword) words.push_back(word);
            word.clear();
            inword = false;
            continue;
        }
        inword = true;
        if (c == '\'') {
            size_t end = command.find('\'', i + 1);
            if (end == std::string::npos) return false;
            word.append(command, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= command.size()) return false;
                if (command[i] == '"') break;
                if (command[i] == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                    ++i;
                word += command[i];
            }
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    if (inword) words.push_back(word);
    return true;
}

FILE* open_printer() {
    const char* command = std::getenv("DKMPRN");
    std::vector<std::string> words;
    if (!command_words(command != nullptr ? command : "", words)) return nullptr;
    if (words.empty()) words.push_back("lp");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int ends[2];
    if (printer_pid != -1 || pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    pid_t pid = spawn(argv, ends[0]);
    close(ends[0]);
    FILE* stream = nullptr;
    if (pid != -1 && fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK) == 0) {
        auto* pipe = new PrinterPipe{ends[1], {}, false};
        stream = fopencookie(pipe, "w", cookie_io_functions_t{nullptr, pipe_write, nullptr, pipe_close});
        if (stream == nullptr) delete pipe;
        else printer_pipe = pipe;
    }
    if (stream == nullptr) {
        close(ends[1]);
        if (pid != -1) {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        return nullptr;
    }
    printer_pid = pid;
    return stream;
}

bool close_printer(FILE* stream, bool abandon) {
    if (abandon && printer_pipe != nullptr) printer_pipe->abandoned = true;
    bool ok = abandon || (std::fflush(stream) == 0 && !std::ferror(stream));
    ok = std::fclose(stream) == 0 && ok;
    return wait_printer(abandon) && ok;
}

}  // namespace host
