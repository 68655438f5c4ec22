// The command shell of the S command.
#pragma once

namespace host {

// Runs the user's shell (COMSPEC, else SHELL, else /bin/sh) until it exits,
// with a prompt saying how to come back (bash, whose start-up file would
// set a prompt of its own, gets ours after it, and EXIT as well as exit).
// The terminal must already be in the state the shell expects. False when
// the shell could not be started.
bool run_shell();

}  // namespace host
