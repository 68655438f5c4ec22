#include "host/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace host {

bool run_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (shell == nullptr || *shell == '\0') shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
    // The child says through this pipe that the shell could not be started;
    // a shell that did start closes it unwritten. Its exit status tells
    // nothing: a session whose last command was not found ends with 127.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(started[0]);
        close(started[1]);
        return false;
    }
    if (child == 0) {
        close(started[0]);
        // We ignore SIGPIPE ourselves; the user's commands get the usual
        // disposition back (an ignored signal stays ignored across exec).
        signal(SIGPIPE, SIG_DFL);
        // The prompt tells the user the way back; PS1 is what the usual
        // shells read, PROMPT what the DOS-minded user expects to find.
        setenv("PROMPT", "EXIT to return>", 1);
        setenv("PS1", "EXIT to return> ", 1);
        execl(shell, shell, static_cast<char*>(nullptr));
        char failed = 1;
        ssize_t told = write(started[1], &failed, 1);
        (void)told;
        _exit(127);
    }
    close(started[1]);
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
