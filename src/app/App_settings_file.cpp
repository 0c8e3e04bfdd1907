#include "app/App_settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "app/App_direct_vis_daemon.h"
#include "cipher/Cipher_blowfish.h"
#include "cipher/Cipher_hmac.h"
#include "device/Dev_kl790s_ds.h"

// Debian's library carries the wide-character converters in the shared library; the narrow,
// case-insensitive parser is all we use.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace fulmora {

namespace {

constexpr const char* kRootSection = "root";
constexpr const char* kLineEnd = "\r\n";
// Leaves directly under these containers load, in whatever depth below them.
constexpr std::string_view kLoadedSubtrees[] = {"config.", "calib.", "algorithm.", "passport."};
constexpr std::string_view kLoadedLeaves[] = {"drivePetrol", "driveGas", "driveRpm", "controller.dummy2",
                                             "simul.dummy"};
constexpr std::string_view kIdentity[] = {"controller.softwareVer", "controller.id", "controller.hardwareVer"};
// controller.about holds the company block from this firmware on; the save stores it only there.
constexpr unsigned kCompanyBlockFirmware = 1100000;
// The tag's key is the settings key's HMAC of this label.
constexpr std::string_view kTagKeyLabel = "Fulmora settings file tag";
constexpr std::size_t kMinFileBytes = 2 * cBlowfish::kBlockSize + cHmacSha256::kTagSize;

struct sItemRange {
    long long lowest;
    long long highest;
    std::size_t bytes;
};

sItemRange rangeOf(eItemType type)
{
    switch (type) {
    case eItemType::kU8: return {0, 255, 1};
    case eItemType::kS8: return {-128, 127, 1};
    case eItemType::kU16: return {0, 65535, 2};
    case eItemType::kS16: return {-32768, 32767, 2};
    case eItemType::kU32: return {0, 4294967295LL, 4};
    case eItemType::kNone: break;
    }
    return {0, -1, 0};
}

long long itemAt(const unsigned char* bytes, eItemType type)
{
    switch (type) {
    case eItemType::kU8: return *bytes;
    case eItemType::kS8: return static_cast<signed char>(*bytes);
    case eItemType::kU16: { unsigned short v; std::memcpy(&v, bytes, 2); return v; }
    case eItemType::kS16: { short v; std::memcpy(&v, bytes, 2); return v; }
    case eItemType::kU32: { unsigned v; std::memcpy(&v, bytes, 4); return v; }
    case eItemType::kNone: break;
    }
    return 0;
}

void putItem(unsigned char* bytes, eItemType type, long long value)
{
    switch (type) {
    case eItemType::kU8:
    case eItemType::kS8: *bytes = static_cast<unsigned char>(value); break;
    case eItemType::kU16:
    case eItemType::kS16: { const auto v = static_cast<unsigned short>(value); std::memcpy(bytes, &v, 2); break; }
    case eItemType::kU32: { const auto v = static_cast<unsigned>(value); std::memcpy(bytes, &v, 4); break; }
    case eItemType::kNone: break;
    }
}

std::size_t valueBytes(const cElement& leaf)
{
    const sLeafShape shape = leaf.leafShape();
    return rangeOf(shape.type).bytes * shape.count;
}

// Every leaf in tree order, absent ones too, so positions match between two trees of the class.
void collectAllLeaves(const cElement& element, std::vector<const cElement*>& out)
{
    const auto* container = dynamic_cast<const cContainer*>(&element);
    if (container == nullptr) {
        out.push_back(&element);
        return;
    }
    for (const cElement* child : container->children()) collectAllLeaves(*child, out);
}

std::vector<const cElement*> allLeaves(const cDevKL790s& tree)
{
    std::vector<const cElement*> out;
    collectAllLeaves(tree, out);
    return out;
}

bool isPassword(const cDevKL790s& tree, const cElement* leaf)
{
    return leaf == &tree.controller.passwd || leaf == &tree.controller.passwdCmp;
}

std::string sectionOf(const cElement& leaf)
{
    const std::string path = leaf.parent() != nullptr ? leaf.parent()->fullName() : std::string();
    return path.empty() ? kRootSection : path;
}

std::string keyOf(const cDevKL790s& tree, const cElement& leaf)
{
    if (&leaf == &tree.controller.dummy2) return "Tgwzm";
    if (&leaf == &tree.simul.dummy) return "Dummy";
    return leaf.name();
}

// What one load takes beyond the fixed lists.
struct sLoadRules {
    bool takeIdentity;
    bool takeCompanyBlock;
    std::vector<const cElement*> neverLoaded;
};

sLoadRules loadRules(cDevKL790s& staging, bool takeIdentity, unsigned fileFirmware, unsigned targetFirmware)
{
    sLoadRules rules{takeIdentity, fileFirmware >= kCompanyBlockFirmware && targetFirmware >= kCompanyBlockFirmware, {}};
    for (const cElement* element : liveDataElements(staging)) collectAllLeaves(*element, rules.neverLoaded);
    // step starts the controller's own idle calibration when written; status and phase are the
    // state of that calibration.
    for (const cElement* leaf : {static_cast<const cElement*>(&staging.calib.autoCalib.step),
                                 static_cast<const cElement*>(&staging.calib.autoCalib.status),
                                 static_cast<const cElement*>(&staging.calib.autoCalib.phase)})
        rules.neverLoaded.push_back(leaf);
    return rules;
}

bool isLoadable(const cDevKL790s& tree, const cElement& leaf, const sLoadRules& rules)
{
    if (std::find(rules.neverLoaded.begin(), rules.neverLoaded.end(), &leaf) != rules.neverLoaded.end()) return false;
    if (&leaf == &tree.controller.about) return rules.takeCompanyBlock;
    const std::string path = leaf.fullName();
    if (std::any_of(std::begin(kLoadedSubtrees), std::end(kLoadedSubtrees),
                    [&](std::string_view prefix) { return path.starts_with(prefix); }))
        return true;
    if (std::find(std::begin(kLoadedLeaves), std::end(kLoadedLeaves), path) != std::end(kLoadedLeaves)) return true;
    return rules.takeIdentity && std::find(std::begin(kIdentity), std::end(kIdentity), path) != std::end(kIdentity);
}

// K from the file's fixed point into the target's, rounded to the nearest; false, and K untouched,
// when the target's 16 bits cannot hold it.
bool rescaleK(cVariable<unsigned short>& k, unsigned fileFirmware, unsigned targetFirmware)
{
    const unsigned long from = kScale(fileFirmware), to = kScale(targetFirmware);
    const unsigned long converted = (*k.value() * to + from / 2) / from;
    if (converted > std::numeric_limits<unsigned short>::max()) return false;
    *k.value() = static_cast<unsigned short>(converted);
    return true;
}

cHmacSha256 tagMac(std::span<const std::uint8_t> key)
{
    const auto label = std::span(reinterpret_cast<const std::uint8_t*>(kTagKeyLabel.data()), kTagKeyLabel.size());
    const cHmacSha256::tTag tagKey = cHmacSha256(key).tag(label);
    return cHmacSha256(tagKey);
}

std::string valueText(const cElement& leaf)
{
    const sLeafShape shape = leaf.leafShape();
    const std::size_t itemBytes = rangeOf(shape.type).bytes;
    std::vector<unsigned char> raw(valueBytes(leaf));
    leaf.storeRaw(raw.data());
    std::string text;
    for (unsigned i = 0; i < shape.count; ++i) {
        if (i != 0) text += ',';
        text += std::to_string(itemAt(raw.data() + i * itemBytes, shape.type));
    }
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value's items into the leaf; false, and the leaf untouched, unless the text is exactly the
// leaf's count of decimal integers in its type's range.
bool storeValueText(std::string_view text, cElement& leaf)
{
    const sLeafShape shape = leaf.leafShape();
    const sItemRange range = rangeOf(shape.type);
    std::vector<unsigned char> raw(valueBytes(leaf));
    unsigned count = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        long long value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) return false;
        if (value < range.lowest || value > range.highest || count >= shape.count) return false;
        putItem(raw.data() + count * range.bytes, shape.type, value);
        ++count;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (count != shape.count) return false;
    leaf.loadRaw(raw.data());
    return true;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isName(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isLetterOrDigit);
}

bool isEqualIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Names of letters and digits joined by single dots.
bool isSectionName(std::string_view text)
{
    for (;;) {
        const std::size_t dot = text.find('.');
        if (!isName(text.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

// One or more decimal integers, a '-' allowed before the digits, separated by commas; blanks around
// an item are passed over.
bool isIntegerList(std::string_view text)
{
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view item = trimmed(text.substr(0, comma));
        if (!item.empty() && item.front() == '-') item.remove_prefix(1);
        if (item.empty() || !std::all_of(item.begin(), item.end(), isDigit)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// [controller] softwareVer's value: one unsigned 32-bit number, blanks around it passed over.
std::optional<unsigned> versionNumber(std::string_view text)
{
    text = trimmed(text);
    unsigned version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return version;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> settingsKeyBytes(std::string_view hexDigits)
{
    if (hexDigits.size() % 2 != 0 || !std::all_of(hexDigits.begin(), hexDigits.end(), isHexDigit)) return std::nullopt;
    const std::size_t length = hexDigits.size() / 2;
    if (length < cBlowfish::kMinKeySize || length > cBlowfish::kMaxKeySize) return std::nullopt;
    std::vector<std::uint8_t> key(length);
    for (std::size_t i = 0; i < length; ++i)
        std::from_chars(hexDigits.data() + 2 * i, hexDigits.data() + 2 * i + 2, key[i], 16);
    return key;
}

std::string settingsText(const cDevKL790s& tree)
{
    std::vector<const cElement*> leaves;
    tree.collectLeaves(leaves);
    std::string text;
    std::string section;
    for (const cElement* leaf : leaves) {
        if (isPassword(tree, leaf) || leaf->leafShape().type == eItemType::kNone) continue;
        if (const std::string own = sectionOf(*leaf); own != section) {
            section = own;
            text += '[' + section + ']' + kLineEnd;
        }
        text += keyOf(tree, *leaf) + '=' + valueText(*leaf) + kLineEnd;
    }
    return text;
}

sSettingsLoad parseSettingsText(std::string_view text, cDevKL790s& staging, bool takeIdentity)
{
    sSettingsLoad load;
    CSimpleIniA ini(true, true, false);  // UTF-8, repeated keys kept so they can be refused
    const char* version = nullptr;
    if (ini.LoadData(text.data(), text.size()) >= 0) version = ini.GetValue("controller", "softwareVer", nullptr);
    const std::optional<unsigned> fileVersion = version != nullptr ? versionNumber(version) : std::nullopt;
    if (!fileVersion) {
        load.refusal = eSettingsRefusal::kNoSettings;
        return load;
    }
    const unsigned softwareVer = *fileVersion;
    load.softwareVer = softwareVer;
    if (takeIdentity) staging.setVersion(softwareVer);
    const unsigned targetFirmware = takeIdentity ? softwareVer : *staging.controller.softwareVer.value();
    const sLoadRules rules = loadRules(staging, takeIdentity, softwareVer, targetFirmware);

    auto refuse = [&load](eSettingsRefusal refusal, std::string badKey) {
        load.refusal = refusal;
        load.badKey = std::move(badKey);
        load.leaves.clear();
        return load;
    };
    bool isKGiven = false;
    std::vector<cElement*> leaves;
    for (const cElement* leaf : allLeaves(staging)) leaves.push_back(const_cast<cElement*>(leaf));
    for (std::size_t position = 0; position < leaves.size(); ++position) {
        cElement& leaf = *leaves[position];
        if (!leaf.isPresent() || !isLoadable(staging, leaf, rules)) continue;
        const std::string section = sectionOf(leaf), key = keyOf(staging, leaf);
        bool isRepeated = false;
        const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr, &isRepeated);
        if (value == nullptr) continue;
        if (isRepeated) return refuse(eSettingsRefusal::kRepeatedKey, section + '.' + key);
        if (!storeValueText(value, leaf)) return refuse(eSettingsRefusal::kBadValue, section + '.' + key);
        isKGiven = isKGiven || &leaf == &staging.calib.autoCalib.k;
        load.leaves.push_back(position);
    }
    if (isKGiven && !rescaleK(staging.calib.autoCalib.k, softwareVer, targetFirmware))
        return refuse(eSettingsRefusal::kUnconvertible, staging.calib.autoCalib.k.fullName());
    return load;
}

void copyLoadedSettings(const cDevKL790s& staging, cDevKL790s& target, const std::vector<std::size_t>& leaves)
{
    const std::vector<const cElement*> from = allLeaves(staging);
    const std::vector<const cElement*> to = allLeaves(target);
    for (const std::size_t position : leaves) {
        if (position >= from.size() || position >= to.size()) continue;
        std::vector<unsigned char> raw(valueBytes(*from[position]));
        from[position]->storeRaw(raw.data());
        const_cast<cElement*>(to[position])->loadRaw(raw.data());
    }
}

std::vector<std::uint8_t> encipherSettings(std::string_view text, std::span<const std::uint8_t> key)
{
    std::vector<std::uint8_t> file =
        cBlowfish(key).encipher(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const cHmacSha256::tTag tag = tagMac(key).tag(file);
    file.insert(file.end(), tag.begin(), tag.end());
    return file;
}

sSettingsText decipherSettings(std::span<const std::uint8_t> file, std::span<const std::uint8_t> key)
{
    if (file.size() < kMinFileBytes || (file.size() - cHmacSha256::kTagSize) % cBlowfish::kBlockSize != 0)
        return {eSettingsRefusal::kNoSettings, {}};
    const auto sealed = file.first(file.size() - cHmacSha256::kTagSize);
    if (!tagMac(key).verify(sealed, file.last<cHmacSha256::kTagSize>())) return {eSettingsRefusal::kDamaged, {}};
    // With the tag checked only our writer under this key made the padding; it still must check.
    const auto text = cBlowfish(key).decipher(sealed);
    if (!text) return {eSettingsRefusal::kDamaged, {}};
    return {eSettingsRefusal::kNone, std::string(text->begin(), text->end())};
}

bool isWholeSettingsText(std::string_view text)
{
    bool isInSection = false, isInController = false, hasVersion = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;  // a line without its end
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!std::all_of(line.begin(), line.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }))
            return false;
        line = trimmed(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return false;
            const std::string_view name = trimmed(line.substr(1, line.size() - 2));
            if (!isSectionName(name)) return false;
            isInSection = true;
            isInController = isEqualIgnoringCase(name, "controller");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!isInSection || equals == std::string_view::npos) return false;
        const std::string_view key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        if (!isName(key) || !isIntegerList(value)) return false;
        if (isInController && isEqualIgnoringCase(key, "softwareVer") && versionNumber(value)) hasVersion = true;
    }
    return hasVersion;
}

sSettingsText openSettings(std::span<const std::uint8_t> file, std::span<const std::uint8_t> key)
{
    sSettingsText sealed = decipherSettings(file, key);
    if (sealed.refusal == eSettingsRefusal::kNone) return sealed;
    const auto text = cBlowfish(key).decipher(file);
    if (!text) return sealed;
    std::string unsealed(text->begin(), text->end());
    if (!isWholeSettingsText(unsealed)) return sealed;
    return {eSettingsRefusal::kNone, std::move(unsealed), eSettingsSeal::kUnsealed};
}

std::optional<std::vector<std::uint8_t>> decodeCaptureHeader(std::string_view start)
{
    if (start.size() < 2 || start[0] != ';' || start[1] != ' ') return std::nullopt;
    auto endsLine = [&](std::size_t at) { return at >= start.size() || start[at] == '\r' || start[at] == '\n'; };
    std::vector<std::uint8_t> image;
    for (std::size_t at = 2; at <= kMaxCaptureHeaderBytes; at += 2) {
        if (endsLine(at)) return image;
        if (endsLine(at + 1)) return std::nullopt;
        const auto low = static_cast<unsigned>(static_cast<unsigned char>(start[at])) - 0x20u;
        const auto high = static_cast<unsigned>(static_cast<unsigned char>(start[at + 1])) - 0x20u;
        image.push_back(static_cast<std::uint8_t>((high << 4) + low));
    }
    return std::nullopt;
}

}  // namespace fulmora
