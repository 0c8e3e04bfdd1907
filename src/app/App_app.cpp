#include "app/App_app.h"

namespace fulmora {

cApp::cApp(std::filesystem::path singleInstanceFolder) : singleInstance(std::move(singleInstanceFolder)) {}

bool cApp::acquireSingleInstance(const std::string& name) { return singleInstance.acquire(name); }

void cApp::signalFirstInstance() { singleInstance.signal(); }

bool cApp::wasSignalled() { return singleInstance.wasSignalled(); }

std::optional<sProgramVersion> programVersion() { return sProgramVersion{2, 22, 70, 0}; }

std::string versionText(bool full) { return versionText(full, programVersion()); }

std::string versionText(bool full, const std::optional<sProgramVersion>& version)
{
    if (!version) return {};
    std::string text = std::to_string(version->major) + "." + std::to_string(version->minor);
    if (!full) return text;
    text += "." + std::to_string(version->release);
    if (version->build != 0) text += " rc" + std::to_string(version->build);
    return text;
}

}  // namespace fulmora
