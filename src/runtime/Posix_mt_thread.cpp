#include "runtime/Posix_mt_thread.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

#include "runtime/Bs_result.h"

namespace fulmora {

int niceForLevel(int level)
{
    // idle, lowest, below normal, normal, above normal, highest, time critical
    static const int nice[] = {19, 10, 5, 0, -5, -10, -15};
    return nice[level];
}

int applyThreadPriority(pid_t tid, int level)
{
    if (level < 0 || level > 6) return kErrArgument;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceForLevel(level)) == 0) return kOk;
    // Raising a thread needs rights an ordinary user lacks; the program runs the same without it.
    if (errno == EPERM || errno == EACCES) return kOk;
    return kErrSystem;
}

}  // namespace fulmora
