#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fulmora {

class cIniFile;

// The fitter's choices kept between runs: the keys of section [Config] of "Fulmora.ini" in the
// program's folder, each with its default and its writer. Every writer stores its value at once and
// flushes; a failed write or flush is ignored, so a read-only program folder costs only the
// persistence (the values still hold for this run). User-interface thread only, like the file.
inline constexpr const char* kIniFileName = "Fulmora.ini";
inline constexpr const char* kIniSection = "Config";
inline constexpr int kDefaultBaudrate = 9600;

std::filesystem::path iniFilePath();

// "pl_PL" -> "pl": the translation layer's five-letter codes are cut to the language; others stay.
std::string defaultLanguageCode(std::string_view currentCode);
// Language: the translation layer's current code when missing.
std::string readLanguage(const cIniFile& ini, std::string_view currentCode);
void storeLanguage(cIniFile& ini, std::string_view code);

// DataDir: when missing, the system's data-folder value when that setting could be opened
// (`systemDefault`, possibly empty), else the program's folder with a trailing separator.
std::string readDataDir(const cIniFile& ini, const std::optional<std::string>& systemDefault);
void storeDataDir(cIniFile& ini, std::string_view folder);

// DefaultDataDir: what DataDir defaults to, where the system keeps no data-folder setting of its
// own. Present, even empty, gives its value; absent gives none. Nothing writes it.
std::optional<std::string> readDefaultDataDir(const cIniFile& ini);

// SettingsKey: the settings files' cipher key as hexadecimal digits (4 to 56 bytes); the compiled
// default when missing. The text is not checked here: the settings operations refuse a bad one.
// Never logged or shown.
std::string readSettingsKey(const cIniFile& ini);

// FlasherCommand: the maker's flashing program as a command line (program and arguments, split as
// shell words but never run through a shell); the port name is appended when it is started.
inline constexpr const char* kDefaultFlasherCommand = "VelmarFlash.exe";
std::string readFlasherCommand(const cIniFile& ini);

// ConverterPath: the program the event-recorder file is handed to after a download, found through
// PATH when it names no folder (never in the working folder).
inline constexpr const char* kDefaultConverterPath = "my_macro.exe";
std::string readConverterPath(const cIniFile& ini);

// GrapherPath: the program the live display hands its grapher feed to, started by this path itself
// (never searched for, never split) with an argument list.
inline constexpr const char* kDefaultGrapherPath = "C:/Program files/Korax Software/KXGrapher/KXGrapher.exe";
std::string readGrapherPath(const cIniFile& ini);

// EcuInterface: the controller-port entry as the configuration window shows it; empty when missing.
std::string readEcuInterface(const cIniFile& ini);
void storeEcuInterface(cIniFile& ini, std::string_view port);

// ObdInterface and ObdType: the OBD port entry (empty) and the adapter-type index (0), always
// stored together.
std::string readObdInterface(const cIniFile& ini);
int readObdType(const cIniFile& ini);
void storeObdChoice(cIniFile& ini, std::string_view port, int type);

// Baudrate: read by the configuration window and then overridden (the controller always talks at
// 9600); nothing writes it.
int readBaudrate(const cIniFile& ini);

}  // namespace fulmora
