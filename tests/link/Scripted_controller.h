// A controller behind a memory-access layer, without a line, for the device daemon's tests here and
// for the windows' tests of where a real daemon stands.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "device/Dev_kl790s_ds.h"
#include "link/Cm_ma_layer.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "tree/Dm_tree_map.h"

namespace fulmora::testing {

inline cElement* findByName(cElement& root, const std::string& dotted)
{
    cElement* at = &root;
    std::stringstream parts(dotted);
    std::string part;
    while (std::getline(parts, part, '.')) {
        auto* container = dynamic_cast<cContainer*>(at);
        if (!container) return nullptr;
        const auto& children = container->children();
        const auto it = std::find_if(children.begin(), children.end(), [&](cElement* c) { return c->name() == part; });
        if (it == children.end()) return nullptr;
        at = *it;
    }
    return at;
}

// A controller behind a memory-access layer, without a line: its memory is a tree of its own at its
// firmware version, and every transfer goes to the element of the same name there. The test
// scripts identification results, the password, a failing transfer and a hook run in each transfer
// (on the daemon's thread).
class cScriptedController : public cMemAccessLayer {
public:
    cScriptedController(unsigned firmware, bool littleEndian) : firmware(firmware), littleEndian(littleEndian)
    {
        memory.setVersion(firmware);
        memory.setByteOrder(littleEndian, isHostLittleEndian());
        *memory.controller.softwareVer.value() = firmware;
        if (firmware >= 1101332) *memory.controller.sciBaudrate.value() = 3;
    }

    bool isDeviceLittleEndian() const override { return littleEndian; }

    int readSoftwareVer(unsigned& out) override
    {
        std::lock_guard lock(mutex);
        if (!identResults.empty()) {
            const int r = identResults.front();
            if (identResults.size() > 1 || !repeatLastIdent) identResults.pop_front();
            if (r != kOk) return r;
        }
        if (!password.empty() && !loggedIn) return kErrPassword;
        out = firmware;
        return kOk;
    }

    int ping() override
    {
        std::lock_guard lock(mutex);
        ++pings;
        return kOk;
    }

    int login(const std::string& given) override
    {
        std::lock_guard lock(mutex);
        log.push_back("login");
        loggedIn = given == password;
        return loggedIn ? kOk : kErrPassword;
    }

    int fetchRandomPassword(std::string& out) override
    {
        std::lock_guard lock(mutex);
        out = randomPassword;
        return kOk;
    }

    int resynchronise() override
    {
        std::lock_guard lock(mutex);
        resyncs.push_back(log.size());
        return kOk;
    }

    int writeChunk(const cDataMapChunk& chunk) override { return transfer(true, const_cast<cDataMapChunk&>(chunk)); }
    int readChunk(cDataMapChunk& chunk) override { return transfer(false, chunk); }

    // Under the lock: the controller's memory and what happened.
    template <typename F>
    auto with(F f)
    {
        std::lock_guard lock(mutex);
        return f();
    }

    cDevKL790s memory;
    std::deque<int> identResults;
    bool repeatLastIdent = false;
    std::string password;
    std::string randomPassword = std::string("r4nd\0m!x", 8);
    std::vector<std::string> log;   // "w:name" and "r:name" per transfer, "login"
    std::vector<std::size_t> resyncs;   // the log's length at each drain of the line
    int pings = 0;
    int failTransfer = -1;          // this transfer (0-based) fails with failCode
    int failCode = kErrUnexpected;
    bool cutOnStop = false;         // a transfer under a stop request fails as the port's would
    std::function<void(int index, const std::string& name)> onTransfer;

private:
    int transfer(bool write, cDataMapChunk& chunk)
    {
        const std::string name = chunk.element()->fullName();
        int index;
        std::function<void(int, const std::string&)> hook;
        {
            std::lock_guard lock(mutex);
            index = transfers++;
            hook = onTransfer;
        }
        if (hook) hook(index, name);
        std::lock_guard lock(mutex);
        if (cutOnStop && currentStopToken().stop_requested()) return kErrSystem;
        if (index == failTransfer) return failCode;
        cElement* mine = findByName(memory, name);
        if (!mine || mine->size() != chunk.length()) return kErrRefused;
        log.push_back((write ? "w:" : "r:") + name);
        if (write)
            mine->load(chunk.data());
        else
            mine->store(chunk.data());
        return kOk;
    }

    std::mutex mutex;
    const unsigned firmware;
    const bool littleEndian;
    bool loggedIn = false;
    int transfers = 0;
};

}  // namespace fulmora::testing
