#include "host/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

constexpr char PROMPT[] = "EXIT to return>";

bool is_bash(const char* shell) {
    const char* slash = std::strrchr(shell, '/');
    return std::strcmp(slash ? slash + 1 : shell, "bash") == 0;
}

// Bash reads the user's ~/.bashrc, which usually sets a prompt of its own
// over the one in the environment. So bash gets a start-up file of ours,
// read from a pipe: the user's file first, then our prompt, and EXIT as
// well as exit to leave (the line that sent the user here says EXIT).
// Its last line closes the pipe, so the user's commands do not inherit it.
// The pipe's reading end, or -1 when it cannot be made (bash then starts
// as any other shell).
int bash_startup() {
    int rc[2];
    if (pipe2(rc, O_CLOEXEC) != 0) return -1;
    std::string text = "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
                       "PS1='" + std::string(PROMPT) + " '\n"
                       "EXIT() { exit \"$@\"; }\n"
                       "exec " + std::to_string(rc[0]) + "<&-\n";
    // A few hundred bytes: the pipe holds them without a reader.
    bool written = write(rc[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(rc[1]);
    if (!written) {
        close(rc[0]);
        return -1;
    }
    return rc[0];
}

}  // namespace

bool run_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (shell == nullptr || *shell == '\0') shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
    const int rcfd = is_bash(shell) ? bash_startup() : -1;
    const std::string ps1 = std::string(PROMPT) + " ";
    const std::string rcpath = "/dev/fd/" + std::to_string(rcfd);
    // The child says through this pipe that the shell could not be started;
    // a shell that did start closes it unwritten. Its exit status tells
    // nothing: a session whose last command was not found ends with 127.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        if (rcfd >= 0) close(rcfd);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(started[0]);
        close(started[1]);
        if (rcfd >= 0) close(rcfd);
        return false;
    }
    if (child == 0) {
        close(started[0]);
        // We ignore SIGPIPE and SIGXFSZ ourselves; the user's commands get
        // the usual dispositions back (an ignored signal stays ignored
        // across exec).
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        // The prompt tells the user the way back; PS1 is what the usual
        // shells read, PROMPT what the DOS-minded user expects to find.
        setenv("PROMPT", PROMPT, 1);
        setenv("PS1", ps1.c_str(), 1);
        if (rcfd >= 0 && fcntl(rcfd, F_SETFD, 0) == 0)
            execl(shell, shell, "--rcfile", rcpath.c_str(), static_cast<char*>(nullptr));
        else
            execl(shell, shell, static_cast<char*>(nullptr));
        char failed = 1;
        ssize_t told = write(started[1], &failed, 1);
        (void)told;
        _exit(127);
    }
    close(started[1]);
    if (rcfd >= 0) close(rcfd);
    char failed = 0;
    ssize_t got;
    do got = read(started[0], &failed, 1);
    while (got < 0 && errno == EINTR);
    close(started[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal (SIGINT while the shell runs) interrupts the wait; anything
        // else means the child is gone.
        if (errno != EINTR) break;
    }
    return got == 0;
}

}  // namespace host
