#pragma once

#include <fstream>
#include <string>

#include <sys/types.h>

namespace fulmora::testing {

// The system call that thread `tid` of this process is blocked in, as the kernel shows it; -1
// while the thread runs, or once it has ended. Lets a test act only once a thread is really
// asleep in a wait (poll on a line, a futex behind a lock) instead of guessing with a pause.
inline long blockedSystemCall(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return -1;
    return number;
}

}  // namespace fulmora::testing
