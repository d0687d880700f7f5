// What the shell stand-in needs from the process stand-in.
#pragma once

#include <sys/types.h>

#include "winnt.h"

namespace standin {

// Takes charge of a process that this process started: reaps it when it ends
// and keeps its exit code for the handles that name it. Returns a handle with
// PROCESS_ALL_ACCESS when asked, else null.
HANDLE AdoptChildProcess(pid_t pid, bool wantHandle);

}  // namespace standin
