#pragma once
// Stopping a test's own server process as a hung host would be stopped
// (SIGSTOP), and knowing that it is. kill() only asks: a thread of the
// server that is running on another core at that moment may still answer
// the next request, and a test that counts on the freeze would then pass or
// fail by chance.

#include <sys/types.h>

namespace quorvel::testing {

// Sends SIGSTOP to `pid` and waits until every thread of it has stopped
// (at most a few seconds). False when it did not stop in that time.
bool stopProcess(pid_t pid);

// Sends SIGCONT to `pid`.
bool continueProcess(pid_t pid);

// Whether every thread of `pid` is stopped now.
bool processStopped(pid_t pid);

} // namespace quorvel::testing
