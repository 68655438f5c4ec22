// The command is started directly, without a shell, so that one that
// cannot be started is known at once (and reported as a printer that
// cannot be opened) rather than after a shell has said so on the screen.
// Shell syntax is still there for whoever wants it: DKMPRN="sh -c '...'".
#include "host/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace host {

namespace {

// The one printer command running; -1 when none.
pid_t printer_pid = -1;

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
    FILE* stream = pid == -1 ? nullptr : fdopen(ends[1], "w");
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

bool close_printer(FILE* stream) {
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    ok = std::fclose(stream) == 0 && ok;
    int status = 0;
    pid_t waited;
    do waited = waitpid(printer_pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    printer_pid = -1;
    return ok && waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host
