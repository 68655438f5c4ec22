#include "host/shell.h"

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
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The prompt tells the user the way back; PS1 is what the usual
        // shells read, PROMPT what the DOS-minded user expects to find.
        setenv("PROMPT", "EXIT to return>", 1);
        setenv("PS1", "EXIT to return> ", 1);
        execl(shell, shell, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal (SIGINT while the shell runs) interrupts the wait; anything
        // else means the child is gone.
        if (errno != EINTR) return false;
    }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

}  // namespace host
