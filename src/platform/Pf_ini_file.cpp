#include "platform/Pf_ini_file.h"

#include "platform/Pf_read_file.h"
#include "platform/Pf_replace_file.h"

#include <charconv>

// Debian's library carries the wide-character converters in the shared library; the narrow,
// case-insensitive parser is all we use, so no conversion layer is pulled in.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace fulmora {

namespace {

// A settings file beyond this is not ours; it is neither read nor overwritten.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool hasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names that would read back as something else (another key, a comment, a section header) are
// refused rather than written.
bool isValidSection(std::string_view name) { return !hasLineBreakOrNul(name) && name.find(']') == std::string_view::npos; }

bool isValidKey(std::string_view name)
{
    return !name.empty() && !hasLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
           name.front() != ';' && name.front() != '#';
}

// A section header without its "]" leaves the library filing the keys after it under a name made of
// the broken line and the next key, which would be written back as one more odd line on every save.
// Nothing whose name a write would refuse is kept: such a header is left out with the keys under it.
void dropRefusedNames(CSimpleIniA& ini)
{
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        if (!isValidSection(section.pItem)) {
            ini.Delete(section.pItem, nullptr);
            continue;
        }
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            if (!isValidKey(key.pItem)) ini.Delete(section.pItem, key.pItem);
        }
    }
}

}  // namespace

struct cIniFile::sData {
    CSimpleIniA ini{true, false, false};  // UTF-8, one value per key, no multi-line values
    bool isDirty = false;                 // holds a value the file does not
    bool isWritable = true;               // false when an existing file could not be read
};

cIniFile::cIniFile(std::filesystem::path fileName) : path(std::move(fileName)) {}

cIniFile::~cIniFile() = default;

void cIniFile::load() const
{
    if (data) return;
    data = std::make_unique<sData>();
    data->ini.SetSpaces(false);
    const sFileBytes read = readWholeFile(path, kMaxFileSize);
    switch (read.refusal) {
    case eFileRefusal::kNone:
        if (data->ini.LoadData(read.bytes) < 0) {
            data->ini.Reset();
            data->isWritable = false;
        } else {
            dropRefusedNames(data->ini);
        }
        break;
    case eFileRefusal::kMissing:
        break;
    case eFileRefusal::kNotRegular:
    case eFileRefusal::kTooLarge:
    case eFileRefusal::kUnreadable:
        data->isWritable = false;  // never replace a file we could not read with our few keys
        break;
    }
}

bool cIniFile::hasKey(std::string_view section, std::string_view key) const
{
    load();
    const std::string s = trimmed(section), k = trimmed(key);
    return data->ini.GetValue(s.c_str(), k.c_str(), nullptr) != nullptr;
}

std::string cIniFile::readString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    load();
    const std::string s = trimmed(section), k = trimmed(key);
    const char* value = data->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    return value ? std::string(value) : std::string(defaultValue);
}

int cIniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string text = readString(section, key, "");
    std::string_view digits = text;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return defaultValue;
    return value;
}

bool cIniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s = trimmed(section), k = trimmed(key), v = trimmed(value);
    if (!isValidSection(s) || !isValidKey(k) || hasLineBreakOrNul(v)) return false;
    load();
    if (data->ini.SetValue(s.c_str(), k.c_str(), v.c_str()) < 0) return false;
    data->isDirty = true;
    return save();
}

bool cIniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return writeString(section, key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

bool cIniFile::updateFile()
{
    load();
    return !data->isDirty || save();
}

bool cIniFile::save()
{
    if (!data->isWritable) return false;
    std::string text;
    if (data->ini.Save(text, false) < 0 || replaceFile(path, text)) return false;
    data->isDirty = false;
    return true;
}

}  // namespace fulmora
