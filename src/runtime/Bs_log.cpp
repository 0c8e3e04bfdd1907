#include "runtime/Bs_log.h"

#include <ctime>

namespace fulmora {

cLog& cLog::instance()
{
    static cLog log;
    return log;
}

cLog::cLog()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    headerText = std::string("log started, ") + stamp;
}

}  // namespace fulmora
