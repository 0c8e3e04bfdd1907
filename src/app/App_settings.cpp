#include "app/App_settings.h"

#include <exception>

#include "platform/Pf_ini_file.h"
#include "platform/Pf_program_folder.h"

namespace fulmora {

namespace {

constexpr const char* kLanguage = "Language";
constexpr const char* kDataDir = "DataDir";
constexpr const char* kEcuInterface = "EcuInterface";
constexpr const char* kObdInterface = "ObdInterface";
constexpr const char* kObdType = "ObdType";
constexpr const char* kBaudrate = "Baudrate";
constexpr const char* kDefaultDataDir = "DefaultDataDir";
constexpr const char* kSettingsKey = "SettingsKey";
constexpr const char* kFlasherCommand = "FlasherCommand";
constexpr const char* kConverterPath = "ConverterPath";
constexpr const char* kGrapherPath = "GrapherPath";
// Our own key for settings files when the ini names none (16 bytes).
constexpr const char* kCompiledSettingsKey = "5A3C96E1F04B7D2866C1A9E3B7150D4F";

// A setting that cannot be stored must not stop what the fitter is doing.
template <typename Write>
void storeAndFlush(cIniFile& ini, Write write)
{
    try {
        write();
        ini.updateFile();
    } catch (const std::exception&) {
    }
}

}  // namespace

std::filesystem::path iniFilePath() { return programFolder() / kIniFileName; }

std::string defaultLanguageCode(std::string_view currentCode)
{
    return std::string(currentCode.size() == 5 ? currentCode.substr(0, 2) : currentCode);
}

std::string readLanguage(const cIniFile& ini, std::string_view currentCode)
{
    return ini.readString(kIniSection, kLanguage, defaultLanguageCode(currentCode));
}

void storeLanguage(cIniFile& ini, std::string_view code)
{
    storeAndFlush(ini, [&] { ini.writeString(kIniSection, kLanguage, code); });
}

std::string readDataDir(const cIniFile& ini, const std::optional<std::string>& systemDefault)
{
    const std::string fallback = systemDefault ? *systemDefault : programFolder().string() + "/";
    return ini.readString(kIniSection, kDataDir, fallback);
}

void storeDataDir(cIniFile& ini, std::string_view folder)
{
    storeAndFlush(ini, [&] { ini.writeString(kIniSection, kDataDir, folder); });
}

std::optional<std::string> readDefaultDataDir(const cIniFile& ini)
{
    if (!ini.hasKey(kIniSection, kDefaultDataDir)) return std::nullopt;
    return ini.readString(kIniSection, kDefaultDataDir, "");
}

std::string readSettingsKey(const cIniFile& ini) { return ini.readString(kIniSection, kSettingsKey, kCompiledSettingsKey); }

std::string readFlasherCommand(const cIniFile& ini)
{
    return ini.readString(kIniSection, kFlasherCommand, kDefaultFlasherCommand);
}

std::string readConverterPath(const cIniFile& ini)
{
    return ini.readString(kIniSection, kConverterPath, kDefaultConverterPath);
}

std::string readGrapherPath(const cIniFile& ini) { return ini.readString(kIniSection, kGrapherPath, kDefaultGrapherPath); }

std::string readEcuInterface(const cIniFile& ini) { return ini.readString(kIniSection, kEcuInterface, ""); }

void storeEcuInterface(cIniFile& ini, std::string_view port)
{
    storeAndFlush(ini, [&] { ini.writeString(kIniSection, kEcuInterface, port); });
}

std::string readObdInterface(const cIniFile& ini) { return ini.readString(kIniSection, kObdInterface, ""); }

int readObdType(const cIniFile& ini) { return ini.readInteger(kIniSection, kObdType, 0); }

void storeObdChoice(cIniFile& ini, std::string_view port, int type)
{
    storeAndFlush(ini, [&] {
        ini.writeString(kIniSection, kObdInterface, port);
        ini.writeInteger(kIniSection, kObdType, type);
    });
}

int readBaudrate(const cIniFile& ini) { return ini.readInteger(kIniSection, kBaudrate, kDefaultBaudrate); }

}  // namespace fulmora
