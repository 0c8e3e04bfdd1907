// Stand-in for the vendor's USB OBD adapter library: the same eight entry points, the two-call text
// protocol, the connect events, and an adapter scripted by the test.
//
// AMX530_Init answers no handle when its data folder does not exist (so a language without a folder
// fails). Otherwise it reads the script "adapter.txt" from that folder, and every later call appends
// one line to "calls.log" there, so a test sees what the binding asked and in which order.
//
// Script: one call per line, "<call> key=value ...", with text=... always last (the rest of the line;
// escapes \t \n \f \0 \\). For each call (and PID or mode) the lines form a queue: each call takes the
// next line, and the last one repeats.
//   connect result=N [throw=1]           default 0; throw=1 raises a C++ exception
//   disconnect result=N | reset result=N default 0
//   pid pid=N result=R [second=R2] [overlen=K] text=...   default -22 (not supported)
//   dtc mode=N ... | frozen ...          defaults -703 / -803 (no data)
//   event type=6 version=V number=N      raised inside every Connect, in script order;
//   event type=7 text=DESCRIPTION        a value "(null)" passes a null text
// result is the first call's answer; second the second call's; overlen makes the second call report
// K characters more than it wrote, as a faulty library would.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "obd/Obd_amx_entry_points.h"

namespace {

struct sEntry {
    std::map<std::string, std::string> keys;
    std::string text;
    int number(const std::string& key, int otherwise) const
    {
        const auto found = keys.find(key);
        return found == keys.end() ? otherwise : std::stoi(found->second);
    }
};

struct sAdapter {
    std::string folder;
    tAmxCallback callback = nullptr;
    void* userData = nullptr;
    std::map<std::string, std::deque<sEntry>> queues;
    std::vector<sEntry> events;
    std::map<std::string, sEntry> current;  // the entry a two-call read is serving
};

std::mutex adaptersMutex;
std::set<sAdapter*> adapters;

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'f': out += '\f'; break;
        case '0': out += '\0'; break;
        default: out += text[i];
        }
    }
    return out;
}

void readScript(sAdapter& adapter)
{
    std::ifstream in(adapter.folder + "adapter.txt");
    std::string line;
    while (std::getline(in, line)) {
        sEntry entry;
        const std::size_t textAt = line.find("text=");
        if (textAt != std::string::npos) {
            entry.text = unescape(line.substr(textAt + 5));
            line.erase(textAt);
        }
        std::istringstream words(line);
        std::string call, word;
        if (!(words >> call)) continue;
        while (words >> word) {
            const std::size_t equals = word.find('=');
            if (equals != std::string::npos) entry.keys[word.substr(0, equals)] = word.substr(equals + 1);
        }
        if (call == "event") {
            adapter.events.push_back(entry);
            continue;
        }
        if (call == "pid") call += entry.keys["pid"];
        if (call == "dtc") call += entry.keys["mode"];
        adapter.queues[call].push_back(entry);
    }
}

void logCall(const sAdapter& adapter, const std::string& line)
{
    if (std::FILE* log = std::fopen((adapter.folder + "calls.log").c_str(), "a")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

sEntry next(sAdapter& adapter, const std::string& call, int defaultResult)
{
    auto& queue = adapter.queues[call];
    if (queue.empty()) {
        sEntry entry;
        entry.keys["result"] = std::to_string(defaultResult);
        return entry;
    }
    sEntry entry = queue.front();
    if (queue.size() > 1) queue.pop_front();
    return entry;
}

// The handle's adapter under adaptersMutex, or the error code for a missing or unknown handle.
int find(tAmxHandle handle, sAdapter*& adapter)
{
    if (handle == 0) return -3;
    adapter = reinterpret_cast<sAdapter*>(handle);
    return adapters.count(adapter) ? 0 : -4;
}

int32_t fetch(tAmxHandle handle, const std::string& call, const std::string& logLine, int defaultResult,
              char* buffer, uint32_t* length)
{
    std::lock_guard lock(adaptersMutex);
    sAdapter* adapter = nullptr;
    if (const int error = find(handle, adapter)) return error;
    if (!length) return -11;
    if (!buffer) {
        logCall(*adapter, logLine);
        const sEntry entry = next(*adapter, call, defaultResult);
        adapter->current[call] = entry;
        const int result = entry.number("result", 0);
        *length = result == 0 ? static_cast<uint32_t>(entry.text.size()) : 0;
        return result;
    }
    const sEntry& entry = adapter->current[call];
    if (const int second = entry.number("second", 0)) return second;
    const std::size_t count = std::min<std::size_t>(*length, entry.text.size());
    entry.text.copy(buffer, count);
    *length = static_cast<uint32_t>(count + entry.number("overlen", 0));
    return 0;
}

const char* textOrNull(const std::string& value) { return value == "(null)" ? nullptr : value.c_str(); }

std::string shown(const char* text) { return text ? text : "(null)"; }

void raiseEvents(const sAdapter& adapter)
{
    for (const sEntry& entry : adapter.events) {
        sAmxEvent event{};
        event.type = entry.number("type", 0);
        const std::string version = entry.keys.count("version") ? entry.keys.at("version") : "";
        const std::string number = entry.keys.count("number") ? entry.keys.at("number") : "";
        event.version = textOrNull(version);
        event.versionNumber = textOrNull(number);
        event.protocol = textOrNull(entry.text);
        adapter.callback(0, &event, adapter.userData);
    }
}

}  // namespace

#define AMX_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef AMX_WITHOUT_VERSION_NOTE
// The library's file version, where the binding's version query looks for it: an ELF note owned by
// "FileVersion", type 1, with four 16-bit numbers.
struct sVersionNote {
    uint32_t nameSize, descSize, type;
    char name[12];
    uint16_t version[4];
};
__attribute__((section(".note.fileversion"), used, aligned(4))) const sVersionNote kVersionNote = {
    12, 8, 1, "FileVersion", {2, 1, 0, 17}};
#endif

AMX_EXPORT tAmxHandle AMX530_Init(const char* dataFolder, tAmxCallback callback, const char* options,
                                  void* userData, void* /*startEvent*/)
{
    struct stat info{};
    if (!dataFolder || ::stat(dataFolder, &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
    auto adapter = std::make_unique<sAdapter>();
    adapter->folder = dataFolder;
    adapter->callback = callback;
    adapter->userData = userData;
    readScript(*adapter);
    logCall(*adapter, std::string("init ") + (options ? options : "(null)") + (userData ? " user" : " nouser"));
    std::lock_guard lock(adaptersMutex);
    adapters.insert(adapter.get());
    return reinterpret_cast<tAmxHandle>(adapter.release());
}

AMX_EXPORT int32_t AMX530_Free(tAmxHandle handle)
{
    std::lock_guard lock(adaptersMutex);
    sAdapter* adapter = nullptr;
    if (const int error = find(handle, adapter)) return error;
    logCall(*adapter, "free");
    adapters.erase(adapter);
    delete adapter;
    return 0;
}

AMX_EXPORT int32_t AMX530_Connect(tAmxHandle handle, const char* port, const char* empty1, const char* empty2,
                                  const char* logFolder, const char* empty3)
{
    sEntry entry;
    {
        std::lock_guard lock(adaptersMutex);
        sAdapter* adapter = nullptr;
        if (const int error = find(handle, adapter)) return error;
        if (!port) return -401;
        logCall(*adapter, "connect " + std::string(port) + "|" + shown(empty1) + "|" + shown(empty2) + "|" +
                              shown(logFolder) + "|" + shown(empty3));
        entry = next(*adapter, "connect", 0);
        if (entry.number("throw", 0)) throw std::runtime_error("adapter driver fault");
        // Events come from inside Connect, as the "NOTHREAD" library raises them.
        if (entry.number("result", 0) >= 0 && adapter->callback) raiseEvents(*adapter);
    }
    return entry.number("result", 0);
}

AMX_EXPORT int32_t AMX530_Disconnect(tAmxHandle handle)
{
    std::lock_guard lock(adaptersMutex);
    sAdapter* adapter = nullptr;
    if (const int error = find(handle, adapter)) return error;
    logCall(*adapter, "disconnect");
    return next(*adapter, "disconnect", 0).number("result", 0);
}

AMX_EXPORT int32_t AMX530_Powertrain(tAmxHandle handle, int32_t pid, char* buffer, uint32_t* length)
{
    return fetch(handle, "pid" + std::to_string(pid), "powertrain " + std::to_string(pid), -22, buffer, length);
}

AMX_EXPORT int32_t AMX530_FrozeFrame(tAmxHandle handle, char* buffer, uint32_t* length)
{
    return fetch(handle, "frozen", "frozeframe", -803, buffer, length);
}

AMX_EXPORT int32_t AMX530_DTC(tAmxHandle handle, int32_t mode, char* buffer, uint32_t* length)
{
    return fetch(handle, "dtc" + std::to_string(mode), "dtc " + std::to_string(mode), -703, buffer, length);
}

#ifndef AMX_WITHOUT_RESET
AMX_EXPORT int32_t AMX530_Reset(tAmxHandle handle)
{
    std::lock_guard lock(adaptersMutex);
    sAdapter* adapter = nullptr;
    if (const int error = find(handle, adapter)) return error;
    logCall(*adapter, "reset");
    return next(*adapter, "reset", 0).number("result", 0);
}
#endif
