#include "obd/Obd_daemon.h"

#include <cstdio>
#include <exception>
#include <system_error>

#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {
constexpr int kPauseStepMs = 10;
}

cObdDaemon::cObdDaemon(cPetEcu* petEcu, std::filesystem::path programFolder)
    : petEcu(petEcu), programFolder(std::move(programFolder))
{
}

cObdDaemon::~cObdDaemon()
{
    // The body may still be writing the log or holding dtcMutex until the thread is joined.
    close();
    closeLog();
}

bool cObdDaemon::copyDtcs(const std::vector<sDtc>& list, std::vector<sDtc>& out)
{
    cMutexLock lock(&dtcMutex, kDtcMutexWaitMs);
    if (!lock.isHeld()) return false;
    try {
        std::vector<sDtc> copy = list;
        out.swap(copy);
    } catch (const std::exception&) {
        // The trouble-code page must not show an old or half list as the new one.
        return false;
    }
    return true;
}

bool cObdDaemon::waitMs(const int& ms)
{
    for (int step = 0; step < ms / kPauseStepMs; ++step) {
        if (stopRequested() || !sleepMs(kPauseStepMs)) return false;
    }
    return true;
}

std::tm cObdDaemon::logTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string obdLogFileName(const std::tm& time)
{
    char name[64];
    std::snprintf(name, sizeof name, "OBD LOG %04d-%02d-%02d %02d-%02d-%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return name;
}

void cObdDaemon::openLog()
{
    closeLog();
    if (!logEnabled.load()) return;
    const std::filesystem::path folder = programFolder / "log";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    logFile = std::fopen((folder / obdLogFileName(logTime())).c_str(), "w+");
    // An installed program's folder may be read-only. Trying again at every line would cost a
    // failed open per byte the worker logs, so logging turns off until the user turns it on again.
    if (!logFile) logEnabled.store(false);
}

int cObdDaemon::closeLog()
{
    if (!logFile) return 0;
    const int result = std::fclose(logFile);
    logFile = nullptr;
    return result;
}

void cObdDaemon::writeLog(const std::string& line)
{
    if (!logEnabled.load()) {
        closeLog();
        return;
    }
    if (!logFile) openLog();
    if (!logFile) return;
    // The log's format fixes CR LF as the line end, whatever the platform.
    std::fwrite(line.data(), 1, line.size(), logFile);
    std::fputs("\r\n", logFile);
    std::fflush(logFile);
}

}  // namespace fulmora
