#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace fulmora {

// The program's settings file: sections of "key=value" lines, read and written the way the
// fitter's settings have always been kept. Section and key names compare without regard to case,
// values are trimmed, a write updates the key where it stands or appends it to its section (the
// section is appended when missing), and every other section, key and comment is kept. A section
// header without its "]" is left out together with the keys under it: they belong to no section.
//
// The file is read on first use and written through on every write: the new text goes to a
// private temporary file in the same folder, which is synced and then renamed over the old one, so
// a failure never leaves a half-written file or destroys the old one. A file that is there but
// cannot be read (no regular file, over 16 MiB, not readable) leaves every key at its default and
// is never replaced. Writes and flushes answer false on failure; the program ignores that
// (settings then live only for this run), tests read it.
//
// Text is UTF-8; numbers are written and read with "." whatever the locale. Not thread-safe: the
// user-interface thread owns the program's one instance.
class cIniFile {
public:
    explicit cIniFile(std::filesystem::path fileName);
    ~cIniFile();
    cIniFile(const cIniFile&) = delete;
    cIniFile& operator=(const cIniFile&) = delete;

    const std::filesystem::path& fileName() const { return path; }

    // Whether the key is there, even with an empty value.
    bool hasKey(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The default when the key is missing or its value is not a decimal integer in range.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;

    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, int value);

    // Writes what an earlier failed write left unsaved; true when the file holds every value.
    bool updateFile();

private:
    struct sData;
    void load() const;
    bool save();

    std::filesystem::path path;
    mutable std::unique_ptr<sData> data;
};

}  // namespace fulmora
