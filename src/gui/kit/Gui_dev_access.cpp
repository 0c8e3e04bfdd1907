#include "gui/kit/Gui_dev_access.h"

#include "app/App_globals.h"
#include "app/App_wiring.h"
#include "link/Dd_dev_daemon.h"

namespace fulmora {

namespace {

class cProgramDevDaemonAccess : public cDevDaemonAccess {
public:
    const void* current() override { return gDevDaemon; }
    bool isReady() override { return gDevDaemon != nullptr && wiring.isDevDaemonReady(gDevDaemon); }
    bool isIdentified() override { return gDevDaemon != nullptr && gDevDaemon->softwareVer() != 0; }
    bool isRunning() override { return gDevDaemon != nullptr && !gDevDaemon->hasFinished(); }
    void setWriteThreshold(int priority) override
    {
        if (gDevDaemon != nullptr) gDevDaemon->setWriteThreshold(priority);
    }
    void setReadThreshold(int priority) override
    {
        if (gDevDaemon != nullptr) gDevDaemon->setReadThreshold(priority);
    }
    void supplyPassword(const std::string& password) override
    {
        if (gDevDaemon != nullptr) gDevDaemon->supplyPassword(password);
    }
    void stopAndDelete() override
    {
        if (gDevDaemon == nullptr) return;
        wiring.stopAndDeleteDevDaemon(gDevDaemon);
        gDevDaemon = nullptr;
    }

private:
    const sAppWiring wiring = programWiring();
};

}  // namespace

cDevDaemonAccess& programDevDaemonAccess()
{
    static cProgramDevDaemonAccess access;
    return access;
}

}  // namespace fulmora
