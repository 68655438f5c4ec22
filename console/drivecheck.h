// The drive check that runs before any drive is touched: a drive that is
// not ready gets the retry question, a letter that names no drive the
// message that says so.
#pragma once

// 0 when the drive of `path` answered; 1 when the user cancelled or the
// drive does not exist. A path without a drive letter is a host path and
// always answers.
int chkdrive(const char* path);
// The read-error question for drive `letter`: the message and "Hit Y to
// retry, N to cancel operation: "; true for Y.
bool retrydrive(char letter);
