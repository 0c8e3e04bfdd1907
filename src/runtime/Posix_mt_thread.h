#pragma once

#include <sys/types.h>

namespace fulmora {

// The nice value that stands for a priority level 0..6; levels are validated by the caller.
int niceForLevel(int level);
// Applies a level to a kernel thread id: kOk, kErrArgument for a bad level, kErrSystem when refused
// for a reason other than missing rights.
int applyThreadPriority(pid_t tid, int level);

}  // namespace fulmora
