#include "obd/Obd_amx_module.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "obd/Obd_amx_daemon.h"
#include "obd/Obd_daemon.h"

namespace fulmora {

cObdModule* gObdModule = nullptr;

namespace {

constexpr const char* kUnavailable = "unavailable";

// The library's error codes as its documentation names them.
constexpr std::pair<int, const char*> kErrorNames[] = {
    {0, "no error"},
    {-1, "ERR_DLL_LOAD_FAILED"},
    {-2, "ERR_NOTIMPLEMENTEDYET"},
    {-3, "ERR_NOHANDLE"},
    {-4, "ERR_INVALIDHANDLE"},
    {-5, "ERR_NOCALLBACK"},
    {-6, "ERR_DATABASE_IS_NULL"},
    {-7, "ERR_DATABASE_IS_EMPTY"},
    {-8, "ERR_FILENAME_IS_EMPTY"},
    {-9, "ERR_FILELNG_NOTFOUND"},
    {-10, "ERR_INIT_FAILED"},
    {-11, "ERR_SIZEOFBUFOR_IS_NULL"},
    {-12, "ERR_INSUFFICIENT_BUFFER"},
    {-13, "ERR_USER_DATA_IS_NULL"},
    {-14, "ERR_BREAKEVENT"},
    {-15, "ERR_NO_REPLY"},
    {-16, "ERR_NO_VALID_CRC"},
    {-17, "ERR_REPLY_CONTAINS_STATUS"},
    {-18, "ERR_UNKNOWN_REPLY"},
    {-19, "ERR_NOT_CONNECTED"},
    {-20, "ERR_PROBABLY_NOT_CONNECT"},
    {-21, "ERR_INVALID_PARAMETER"},
    {-22, "ERR_PARAMETER_NOT_SUPPORTED"},
    {-23, "ERR_FILENAME_IS_NULL"},
    {-24, "ERR_FILE_NOTFOUND"},
    {-25, "ERR_FILE_OPENFAIL"},
    {-26, "ERR_REPLY_CONTAINS_STATUS_TIMEOUT"},
    {-101, "ERR_LANGUAGE_UNEXPECTED_ERROR"},
    {-102, "ERR_LANGUAGE_FILENAME_IS_EMPTY"},
    {-103, "ERR_LANGUAGE_FILELNG_NOTFOUND"},
    {-104, "ERR_LANGUAGE_FILELNG_OPENFAIL"},
    {-105, "ERR_LANGUAGE_FILELNG_NOTLOADED"},
    {-106, "ERR_LANGUAGE_FILELNG_NOLCIDINFO"},
    {-107, "ERR_LANGUAGE_SECTIONNAME_EMPTY"},
    {-108, "ERR_LANGUAGE_SECTION_NOT_AVAILABLE"},
    {-201, "ERR_TABLEDTC_UNEXPECTED_ERROR"},
    {-202, "ERR_TABLEDTC_FILENAME_IS_EMPTY"},
    {-203, "ERR_TABLEDTC_FILEDTC_NOTFOUND"},
    {-204, "ERR_TABLEDTC_FILEDTC_OPENFAIL"},
    {-205, "ERR_TABLEDTC_FILEDTC_NODTCINFO"},
    {-301, "ERR_MCFDECODER_FILENAME_IS_EMPTY"},
    {-302, "ERR_MCFDECODER_FILEMCF_NOTFOUND"},
    {-303, "ERR_MCFDECODER_FILEMCF_OPENFAIL"},
    {-304, "ERR_MCFDECODER_UNEXPECTED_ERROR"},
    {-401, "ERR_PORTNAME_IS_NULL"},
    {-402, "ERR_PORTNAME_IS_EMPTY"},
    {-501, "ERR_THREADOBD_CREATEFAILED"},
    {-502, "ERR_THREADOBD_UNEXPECTED_ERROR"},
    {-503, "ERR_THREADOBD_NOTIMPLEMENTEDYET"},
    {-504, "ERR_THREADOBD_COMPORT_CREATEFAILED"},
    {-505, "ERR_THREADOBD_COMPORT_OPENFAILED"},
    {-506, "ERR_THREADOBD_AMX530_NOTFOUND"},
    {-507, "ERR_THREADOBD_AMX530_ERRORLNG01"},
    {-508, "ERR_THREADOBD_CONNECT_TO_KW2_SLOW_FAIL"},
    {-509, "ERR_THREADOBD_CONNECT_UNEXPECTED_STATUS"},
    {-510, "ERR_THREADOBD_CONNECT_FAILED"},
    {-511, "ERR_THREADOBD_CONNECT_NO_REPLY"},
    {-601, "ERR_POWERTRAIN_SIZEOFBUFOR_IS_NULL"},
    {-602, "ERR_POWERTRAIN_UNEXPECTED_ERROR"},
    {-605, "ERR_POWERTRAIN_NO_DATA"},
    {-606, "ERR_POWERTRAIN_INSUFFICIENT_BUFFER"},
    {-607, "ERR_POWERTRAIN_NO_VALID_REPLY"},
    {-608, "ERR_POWERTRAIN_NO_REPLY"},
    {-701, "ERR_DTC_SIZEOFBUFOR_IS_NULL"},
    {-702, "ERR_DTC_UNEXPECTED_ERROR"},
    {-703, "ERR_DTC_NO_DATA"},
    {-704, "ERR_DTC_INSUFFICIENT_BUFFER"},
    {-705, "ERR_DTC_NO_VALID_REPLY"},
    {-706, "ERR_DTC_NO_REPLY"},
    {-801, "ERR_FROZEFRAME_SIZEOFBUFOR_IS_NULL"},
    {-802, "ERR_FROZEFRAME_UNEXPECTED_ERROR"},
    {-803, "ERR_FROZEFRAME_NO_DATA"},
    {-804, "ERR_FROZEFRAME_INSUFFICIENT_BUFFER"},
    {-901, "ERR_RESET_UNEXPECTED_ERROR"},
};
static_assert(std::size(kErrorNames) == 74);

// The protocol descriptions the library reports, at their protocol index.
constexpr const char* kProtocolDescriptions[] = {
    "CAN ISO/DIS 15765-4 [11/250]", "CAN ISO/DIS 15765-4 [11/500]", "CAN ISO/DIS 15765-4 [29/250]",
    "CAN ISO/DIS 15765-4 [29/500]", "ISO 9141-2",                   "KW2 ISO/DIS 14230-4 [FAST]",
    "VPW ISO/DIS 11519-4",          "PWM ISO/DIS 11519-4",
};

// The worker the library's events go to; guarded by registrationMutex, which the callback holds
// while it posts so a worker cannot be deleted under it.
std::mutex registrationMutex;
cAmxObdDaemon* registered = nullptr;

// Reads the version note ("FileVersion", type 1, four 16-bit numbers) from an ELF file's note
// sections. The file is outside data: every offset and size is checked against the file's length.
bool readVersionNote(const std::filesystem::path& file, std::uint16_t (&version)[4])
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    const auto readAt = [&](std::uint64_t offset, void* to, std::uint64_t size) {
        if (offset > fileSize || size > fileSize - offset) return false;
        in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in.read(static_cast<char*>(to), static_cast<std::streamsize>(size)));
    };
    Elf64_Ehdr header{};
    if (!readAt(0, &header, sizeof header)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    constexpr std::uint64_t kMaxNoteSection = 64 * 1024;
    static constexpr char kOwner[] = "FileVersion";
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!readAt(header.e_shoff + std::uint64_t{i} * sizeof section, &section, sizeof section))
            return false;
        if (section.sh_type != SHT_NOTE || section.sh_size > kMaxNoteSection) continue;
        std::vector<unsigned char> notes(section.sh_size);
        if (!readAt(section.sh_offset, notes.data(), notes.size())) continue;
        std::uint64_t at = 0;
        while (notes.size() - at >= sizeof(Elf64_Nhdr)) {
            Elf64_Nhdr note{};
            std::memcpy(&note, notes.data() + at, sizeof note);
            at += sizeof note;
            const std::uint64_t nameSpan = (std::uint64_t{note.n_namesz} + 3) & ~std::uint64_t{3};
            const std::uint64_t descSpan = (std::uint64_t{note.n_descsz} + 3) & ~std::uint64_t{3};
            if (nameSpan > notes.size() - at || descSpan > notes.size() - at - nameSpan) break;
            const bool ours = note.n_type == 1 && note.n_namesz == sizeof kOwner &&
                              std::memcmp(notes.data() + at, kOwner, sizeof kOwner) == 0 &&
                              note.n_descsz == sizeof version;
            if (ours) {
                std::memcpy(version, notes.data() + at + nameSpan, sizeof version);
                return true;
            }
            at += nameSpan + descSpan;
        }
    }
    return false;
}

}  // namespace

cObdModule::cObdModule(std::filesystem::path programFolder, cEvent* startEvent)
    : programFolder(std::move(programFolder)), startEvent(startEvent)
{
    unload();
}

cObdModule::~cObdModule() { unload(); }

void cObdModule::setLanguage(const std::string& code)
{
    std::lock_guard lock(libraryMutex);
    language = code;
}

bool cObdModule::load()
{
    std::lock_guard lock(libraryMutex);
    return loadLocked();
}

void cObdModule::unload()
{
    std::lock_guard lock(libraryMutex);
    unloadLocked();
}

bool cObdModule::isLoaded() const
{
    std::lock_guard lock(libraryMutex);
    return library != nullptr;
}

bool cObdModule::loadLocked()
{
    unloadLocked();
    const std::filesystem::path file = programFolder / kLibraryFileName;
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    {
        const std::string version = fileVersion(file);
        std::lock_guard lock(textMutex);
        fileVersionText = version;
    }
    if (!resolveEntryPoints()) {
        unloadLocked();
        return false;
    }
    if (startEvent) startEvent->reset();
    // The library expects its data folder with a trailing separator.
    const std::string dataFolder = (programFolder / "obd" / language / "").string();
    handle = entry.init(dataFolder.c_str(), &cObdModule::onLibraryEvent, kInitOptions, this, startEvent);
    return handle != 0;
}

bool cObdModule::resolveEntryPoints()
{
    const auto find = [this](const char* name) { return dlsym(library, name); };
    // The names are looked up in the library's documented order; the first missing one ends the load.
    void* init = find("AMX530_Init");
    void* connect = init ? find("AMX530_Connect") : nullptr;
    void* disconnect = connect ? find("AMX530_Disconnect") : nullptr;
    void* powertrain = disconnect ? find("AMX530_Powertrain") : nullptr;
    void* frozeFrame = powertrain ? find("AMX530_FrozeFrame") : nullptr;
    void* dtc = frozeFrame ? find("AMX530_DTC") : nullptr;
    void* reset = dtc ? find("AMX530_Reset") : nullptr;
    void* free = reset ? find("AMX530_Free") : nullptr;
    if (!free) return false;
    entry.init = reinterpret_cast<tAmxInit>(init);
    entry.connect = reinterpret_cast<tAmxConnect>(connect);
    entry.disconnect = reinterpret_cast<tAmxDisconnect>(disconnect);
    entry.powertrain = reinterpret_cast<tAmxPowertrain>(powertrain);
    entry.frozeFrame = reinterpret_cast<tAmxFrozeFrame>(frozeFrame);
    entry.dtc = reinterpret_cast<tAmxDtc>(dtc);
    entry.reset = reinterpret_cast<tAmxReset>(reset);
    entry.free = reinterpret_cast<tAmxFree>(free);
    return true;
}

void cObdModule::unloadLocked()
{
    if (library) {
        if (handle != 0 && entry.free) entry.free(handle);
        handle = 0;
        dlclose(library);
        library = nullptr;
    }
    {
        std::lock_guard lock(textMutex);
        fileVersionText = kUnavailable;
        adapterText = kUnavailable;
    }
    entry = sEntryPoints{};
}

void cObdModule::setDaemon(cAmxObdDaemon* daemon)
{
    std::lock_guard lock(registrationMutex);
    registered = daemon;
}

void cObdModule::clearDaemon(cAmxObdDaemon* daemon)
{
    std::lock_guard lock(registrationMutex);
    if (registered == daemon) registered = nullptr;
}

void cObdModule::post(int code, std::intptr_t value)
{
    std::lock_guard lock(registrationMutex);
    if (registered) registered->notify(code, value);
}

int cObdModule::connect(const std::string& port, const std::string& logFolder)
{
    std::unique_lock lock(libraryMutex);
    protocol.store(kNoProtocol);
    if (!entry.connect) return kErrLibraryException;
    int result;
    try {
        result = entry.connect(handle, port.c_str(), "", "", logFolder.c_str(), "");
    } catch (...) {
        post(odAdapterInfo, 0);
        // A library that threw may have left its state half-made: start it afresh.
        loadLocked();
        return kErrLibraryException;
    }
    if (result >= 0) return 0;
    if (result == -506 || result == -505) post(odAdapterInfo, 0);
    try {
        entry.disconnect(handle);
    } catch (...) {
    }
    return result;
}

int cObdModule::disconnect()
{
    std::lock_guard lock(libraryMutex);
    if (!entry.disconnect) return kErrLibraryException;
    try {
        return entry.disconnect(handle) == 0 ? 0 : -1;
    } catch (...) {
        return kErrLibraryException;
    }
}

int cObdModule::reset()
{
    std::lock_guard lock(libraryMutex);
    if (!entry.reset) return kErrLibraryException;
    try {
        return entry.reset(handle);
    } catch (...) {
        return kErrLibraryException;
    }
}

template <typename tCall>
int cObdModule::fetchText(eFetch kind, tCall call, std::string& out)
{
    out.clear();
    try {
        std::uint32_t length = 0;
        const int first = call(nullptr, &length);
        // Each read's no-data codes are an answer, not a failure: success with an empty text.
        const bool noData = kind == eFetch::kPowertrain ? first == -605 || first == -607
                            : kind == eFetch::kFrozeFrame ? first == -803
                                                          : first == -703 || first == -705;
        if (noData) return 0;
        if (first > 0) return kind == eFetch::kDtc ? 0 : first;
        if (first < 0) return first;
        if (length == 0) return kErrLibraryException;
        const std::uint32_t size = length;
        auto buffer = std::make_unique<char[]>(size);
        const int second = call(buffer.get(), &length);
        if (second < 0) return kind == eFetch::kDtc ? -1 : second;
        // A library that reports more than the buffer holds must not make us read past it.
        out.append(buffer.get(), std::min(length, size));
        return 0;
    } catch (...) {
        out.clear();
        return kErrLibraryException;
    }
}

int cObdModule::powertrain(std::uint8_t pid, std::string& out)
{
    std::lock_guard lock(libraryMutex);
    out.clear();
    if (!entry.powertrain) return kErrLibraryException;
    return fetchText(
        eFetch::kPowertrain,
        [&](char* buffer, std::uint32_t* length) { return entry.powertrain(handle, pid, buffer, length); },
        out);
}

int cObdModule::frozeFrame(std::string& out)
{
    std::lock_guard lock(libraryMutex);
    out.clear();
    if (!entry.frozeFrame) return kErrLibraryException;
    return fetchText(
        eFetch::kFrozeFrame,
        [&](char* buffer, std::uint32_t* length) { return entry.frozeFrame(handle, buffer, length); }, out);
}

int cObdModule::dtc(std::uint8_t mode, std::string& out)
{
    std::lock_guard lock(libraryMutex);
    out.clear();
    if (!entry.dtc) return kErrLibraryException;
    return fetchText(
        eFetch::kDtc, [&](char* buffer, std::uint32_t* length) { return entry.dtc(handle, mode, buffer, length); },
        out);
}

std::string cObdModule::dllVersion() const
{
    std::lock_guard lock(textMutex);
    return fileVersionText;
}

std::string cObdModule::adapterVersionText() const
{
    std::lock_guard lock(textMutex);
    return adapterText;
}

std::string cObdModule::errorName(int code)
{
    if (code > 0) return std::to_string(code);
    const char* name = "unknown";
    for (const auto& [number, text] : kErrorNames)
        if (number == code) name = text;
    return std::to_string(code) + " (" + name + ")";
}

std::string cObdModule::fileVersion(const std::filesystem::path& file)
{
    std::uint16_t version[4] = {};
    if (!readVersionNote(file, version)) return kUnavailable;
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) +
           "." + std::to_string(version[3]);
}

void cObdModule::storeAdapterVersion(const char* text, const char* number)
{
    std::string version = text ? text : "";
    if (version.size() == 3) version = {version[0], '.', version[1], '.', version[2]};
    const std::string digits = number ? number : "";
    int parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc{} || end != digits.data() + digits.size()) parsed = 0;
    {
        std::lock_guard lock(textMutex);
        adapterText = version;
    }
    versionNumber.store(parsed);
    post(odAdapterInfo, 1);
}

void cObdModule::storeProtocol(const char* description)
{
    std::uint8_t index = kUnknownProtocol;
    for (std::uint8_t i = 0; i < std::size(kProtocolDescriptions); ++i)
        if (description && std::strcmp(description, kProtocolDescriptions[i]) == 0) index = i;
    protocol.store(index);
    // The index travels as a signed byte, so an unknown protocol reaches the windows as -1.
    post(odProtocol, static_cast<std::int8_t>(index));
}

void cObdModule::onLibraryEvent(std::int32_t /*reserved*/, const sAmxEvent* event, void* userData)
{
    if (!userData || !event) return;
    auto* module = static_cast<cObdModule*>(userData);
    try {
        if (event->type == kAmxEventAdapterVersion)
            module->storeAdapterVersion(event->version, event->versionNumber);
        else if (event->type == kAmxEventProtocol)
            module->storeProtocol(event->protocol);
    } catch (...) {
        // Nothing may travel back into the library.
    }
}

bool loadObdModule(cObdModule& module, const std::string& language)
{
    module.setLanguage(language);
    if (module.load()) return true;
    module.setLanguage("en");
    if (module.load()) return true;
    module.setLanguage("pl");
    return module.load();
}

}  // namespace fulmora
