// The settings file's text both ways, what a load takes and what it refuses, K across the
// firmware's two scales, its sealed cipher form, the files of the format of before the seal (whole
// text, and what never passes for one), the key setting's check and the capture-header decoding.
// The cipher's own known answers are in tests/cipher; the window that drives all this is pinned in
// tests/gui.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/App_settings_file.h"
#include "cipher/Cipher_blowfish.h"
#include "device/Dev_kl790s_ds.h"

using namespace fulmora;

namespace {

using tBytes = std::vector<std::uint8_t>;

constexpr unsigned kFirmware = 1220300;

void collectAll(cElement& element, std::vector<cElement*>& out)
{
    auto* container = dynamic_cast<cContainer*>(&element);
    if (container == nullptr) {
        out.push_back(&element);
        return;
    }
    for (cElement* child : container->children()) collectAll(*child, out);
}

std::vector<cElement*> leavesOf(cDevKL790s& tree)
{
    std::vector<cElement*> out;
    collectAll(tree, out);
    return out;
}

cElement* leafAt(cDevKL790s& tree, const std::string& path)
{
    for (cElement* leaf : leavesOf(tree))
        if (leaf->fullName() == path) return leaf;
    ADD_FAILURE() << "no leaf " << path;
    return &tree.controller.id;
}

tBytes rawOf(const cElement& leaf)
{
    const sLeafShape shape = leaf.leafShape();
    const std::size_t itemBytes = shape.type == eItemType::kU8 || shape.type == eItemType::kS8    ? 1
                                  : shape.type == eItemType::kU16 || shape.type == eItemType::kS16 ? 2
                                                                                                  : 4;
    tBytes raw(itemBytes * shape.count);
    leaf.storeRaw(raw.data());
    return raw;
}

// Every leaf, absent ones too, a value of its own: no two leaves alike, no leaf at zero.
void fillDistinct(cDevKL790s& tree)
{
    std::size_t position = 0;
    for (cElement* leaf : leavesOf(tree)) {
        tBytes raw = rawOf(*leaf);
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t((position * 37 + i * 11 + 1) % 251 + 1);
        leaf->loadRaw(raw.data());
        ++position;
    }
}

// The controller's own readings and counters, and its idle calibration's command and state.
bool isNeverLoaded(const std::string& path)
{
    for (const char* leaf : {"config.gasLevelSensor.rawGasLevel", "config.gasLevelSensor.litersCntr",
                             "calib.advanced.counter1", "calib.advanced.counter2", "calib.autoCalib.step",
                             "calib.autoCalib.status", "calib.autoCalib.phase"})
        if (path == leaf) return true;
    return false;
}

bool isLoadable(const std::string& path)
{
    if (isNeverLoaded(path)) return false;
    for (const char* prefix : {"config.", "calib.", "algorithm.", "passport."})
        if (path.rfind(prefix, 0) == 0) return true;
    for (const char* leaf : {"drivePetrol", "driveGas", "driveRpm", "controller.about", "controller.dummy2",
                             "simul.dummy", "controller.softwareVer", "controller.id", "controller.hardwareVer"})
        if (path == leaf) return true;
    return false;
}

class SettingsFile : public ::testing::Test {
protected:
    SettingsFile()
    {
        source.setVersion(kFirmware);
        fillDistinct(source);
        *source.controller.softwareVer.value() = kFirmware;
    }

    // A load into a fresh tree that holds `preset` as the shared tree would.
    sSettingsLoad load(const std::string& text, bool takeIdentity = true)
    {
        staging.copyFrom(target);
        return parseSettingsText(text, staging, takeIdentity);
    }

    cDevKL790s source;
    cDevKL790s staging;
    cDevKL790s target;
};

TEST_F(SettingsFile, EveryLoadableValueComesBackAndNothingElse)
{
    const sSettingsLoad result = load(settingsText(source));
    ASSERT_EQ(result.refusal, eSettingsRefusal::kNone) << result.badKey;
    EXPECT_EQ(result.softwareVer, kFirmware);
    target.setVersion(result.softwareVer);
    copyLoadedSettings(staging, target, result.leaves);

    const cDevKL790s fresh;
    std::vector<cElement*> from = leavesOf(source), to = leavesOf(target);
    std::vector<cElement*> untouched = leavesOf(const_cast<cDevKL790s&>(fresh));
    std::size_t loaded = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const std::string path = from[i]->fullName();
        SCOPED_TRACE(path);
        ASSERT_NE(from[i]->leafShape().type, eItemType::kNone) << "a leaf type the file cannot carry";
        if (from[i]->isPresent() && isLoadable(path)) {
            EXPECT_EQ(rawOf(*to[i]), rawOf(*from[i]));
            ++loaded;
        } else {
            EXPECT_EQ(rawOf(*to[i]), rawOf(*untouched[i]));
        }
    }
    EXPECT_EQ(result.leaves.size(), loaded);
    EXPECT_GT(loaded, 100u);
}

TEST_F(SettingsFile, TextCarriesTheNamedKeysAndNoPassword)
{
    *source.controller.dummy2.value() = 1234;
    *source.simul.dummy.value() = 2;
    const std::string text = settingsText(source);
    EXPECT_NE(text.find("[controller]\r\nid="), std::string::npos);
    EXPECT_NE(text.find("\r\nsoftwareVer=1220300\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nTgwzm=1234\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nDummy=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("[root]\r\ndrivePetrol="), std::string::npos);
    EXPECT_NE(text.find("[config.engine]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("passwd"), std::string::npos);
    const std::size_t controller = text.find("[controller]");
    const std::string controllerSection = text.substr(controller, text.find('[', controller + 1) - controller);
    EXPECT_EQ(controllerSection.find("dummy2"), std::string::npos);
}

TEST_F(SettingsFile, NamesCompareWithoutRegardToCaseAndMissingKeysKeepTheTree)
{
    target.setVersion(kFirmware);
    *target.controller.dummy2.value() = 555;
    *target.passport.mileage.value() = 4321;
    const sSettingsLoad result =
        load("[CONTROLLER]\r\nSOFTWAREVER=1220300\r\n[SIMUL]\nDUMMY=1\n[Passport]\nMake=70,105,97,116,0,0,0,0,0,0\n");
    ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
    EXPECT_EQ(*staging.simul.dummy.value(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(staging.passport.make.items())), "Fiat");
    EXPECT_EQ(*staging.controller.dummy2.value(), 555);
    EXPECT_EQ(*staging.passport.mileage.value(), 4321);
}

TEST_F(SettingsFile, ReadingsCountersCommandsAndTheIdentityOfAConnectedControllerAreNeverLoaded)
{
    target.setVersion(kFirmware);
    *target.controller.softwareVer.value() = kFirmware;
    const char* const kept[] = {"config.gasLevelSensor.rawGasLevel", "config.gasLevelSensor.litersCntr",
                                "calib.advanced.counter1", "calib.advanced.counter2", "calib.autoCalib.step",
                                "calib.autoCalib.status", "calib.autoCalib.phase", "display.rpm", "display.Fstatus1",
                                "controller.id", "controller.hardwareVer", "controller.command",
                                "controller.eepromMemSet", "simul.type"};
    std::vector<tBytes> before;
    for (const char* path : kept) before.push_back(rawOf(*leafAt(target, path)));
    const sSettingsLoad result = load(settingsText(source), false);
    ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
    copyLoadedSettings(staging, target, result.leaves);
    for (std::size_t i = 0; i < std::size(kept); ++i) {
        SCOPED_TRACE(kept[i]);
        EXPECT_TRUE(leafAt(target, kept[i])->isPresent());
        EXPECT_EQ(rawOf(*leafAt(target, kept[i])), before[i]);
        EXPECT_NE(rawOf(*leafAt(source, kept[i])), before[i]) << "the file holds another value";
    }
    EXPECT_EQ(*target.config.engine.cylCount.value(), *source.config.engine.cylCount.value());
    EXPECT_EQ(*target.calib.advanced.mode.value(), *source.calib.advanced.mode.value());
}

// K is held in 1024ths below firmware 10900 and in thousandths from it on.
TEST_F(SettingsFile, KTakesTheTargetsScaleOrRefusesTheFileWhenItCannot)
{
    const struct {
        unsigned fileFirmware;
        unsigned k;
        unsigned targetFirmware;
        bool isConnected;
        std::optional<unsigned> loaded;
    } cases[] = {
        {1101339, 1000, 10803, true, 1024},      // 1.000 stays 1.000
        {10803, 1024, 1101339, true, 1000},
        {10899, 1024, 10900, true, 1000},        // the boundary
        {10900, 1000, 10899, true, 1024},
        {10803, 1023, 10900, true, 999},         // 0.99902 to the nearest thousandth
        {1101339, 3000, 10803, true, 3072},
        {1101339, 0, 10803, true, 0},
        {1101339, 63999, 10803, true, 65535},
        {10803, 65535, 1101339, true, 63999},
        {1101339, 64000, 10803, true, std::nullopt},  // 65536 is beyond 16 bits
        {1101339, 1234, 1220300, true, 1234},    // one scale: as it stands
        {10803, 1024, 1220300, false, 1024},     // no controller: the tree takes the file's firmware
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileFirmware) + " K " + std::to_string(c.k) + " into " +
                     std::to_string(c.targetFirmware));
        target.setVersion(c.targetFirmware);
        *target.controller.softwareVer.value() = c.targetFirmware;
        *target.calib.autoCalib.k.value() = 777;
        const sSettingsLoad result = load("[controller]\r\nsoftwareVer=" + std::to_string(c.fileFirmware) +
                                              "\r\n[calib.autoCalib]\r\nk=" + std::to_string(c.k) + "\r\n",
                                          !c.isConnected);
        if (!c.loaded) {
            EXPECT_EQ(result.refusal, eSettingsRefusal::kUnconvertible);
            EXPECT_EQ(result.badKey, "calib.autoCalib.k");
            EXPECT_TRUE(result.leaves.empty());
            continue;
        }
        ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
        copyLoadedSettings(staging, target, result.leaves);
        EXPECT_EQ(*target.calib.autoCalib.k.value(), *c.loaded);
    }
}

TEST_F(SettingsFile, KSavedAt1101339ComesBackFrom10803Unchanged)
{
    source.setVersion(1101339);
    *source.controller.softwareVer.value() = 1101339;
    for (const unsigned k : {0u, 1u, 999u, 1000u, 1001u, 1023u, 2047u, 3000u, 63999u}) {
        SCOPED_TRACE(k);
        *source.calib.autoCalib.k.value() = static_cast<unsigned short>(k);
        cDevKL790s old;
        old.setVersion(10803);
        *old.controller.softwareVer.value() = 10803;
        target.copyFrom(old);
        sSettingsLoad result = load(settingsText(source), false);
        ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
        copyLoadedSettings(staging, old, result.leaves);

        cDevKL790s current;
        current.setVersion(1101339);
        *current.controller.softwareVer.value() = 1101339;
        target.copyFrom(current);
        result = load(settingsText(old), false);
        ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
        copyLoadedSettings(staging, current, result.leaves);
        ASSERT_EQ(*current.calib.autoCalib.k.value(), k);
    }
}

// Below 1100000 controller.about may hold something else, and the save does not store the block.
TEST_F(SettingsFile, TheCompanyBlockLoadsOnlyWhereTheSaveStoresIt)
{
    std::string about = "65";
    for (int i = 1; i < 99; ++i) about += ",66";
    const struct {
        unsigned fileFirmware;
        unsigned targetFirmware;
        bool isConnected;
        bool isLoaded;
    } cases[] = {
        {1220300, 1220300, true, true},   {1100000, 1101339, true, true},   {1220300, 10900, true, false},
        {10900, 1220300, true, false},    {1099999, 1099999, false, false}, {1100000, 1100000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileFirmware) + " into " + std::to_string(c.targetFirmware));
        target.setVersion(c.targetFirmware);
        *target.controller.softwareVer.value() = c.targetFirmware;
        std::fill_n(target.controller.about.items(), target.controller.about.kItemCount, 0);
        const sSettingsLoad result =
            load("[controller]\r\nsoftwareVer=" + std::to_string(c.fileFirmware) + "\r\nabout=" + about + "\r\n",
                 !c.isConnected);
        ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
        copyLoadedSettings(staging, target, result.leaves);
        EXPECT_EQ(target.controller.about.items()[0], c.isLoaded ? 65 : 0);
        EXPECT_EQ(target.controller.about.items()[98], c.isLoaded ? 66 : 0);
    }
}

TEST_F(SettingsFile, MalformedValuesRefuseTheWholeFile)
{
    const std::string head = "[controller]\r\nsoftwareVer=1220300\r\n";
    const struct {
        const char* what;
        std::string text;
        eSettingsRefusal refusal;
    } cases[] = {
        {"256 in a u8", head + "[config.engine]\r\ncylCount=256\r\n", eSettingsRefusal::kBadValue},
        {"-129 in an s8", head + "[calib.changeOver]\r\nrailTempOn=-129\r\n", eSettingsRefusal::kBadValue},
        {"an array one item short", head + "[passport]\r\nmake=1,2,3,4,5,6,7,8,9\r\n", eSettingsRefusal::kBadValue},
        {"an array one item long", head + "[passport]\r\nmake=1,2,3,4,5,6,7,8,9,10,11\r\n", eSettingsRefusal::kBadValue},
        {"12a", head + "[config.engine]\r\ndisplacement=12a\r\n", eSettingsRefusal::kBadValue},
        {"an empty value", head + "[config.engine]\r\ndisplacement=\r\n", eSettingsRefusal::kBadValue},
        {"65536 in Tgwzm", head + "Tgwzm=65536\r\n", eSettingsRefusal::kBadValue},
        {"a key twice", head + "[config.engine]\r\ncylCount=4\r\nCYLCOUNT=6\r\n", eSettingsRefusal::kRepeatedKey},
        {"no softwareVer", "[config.engine]\r\ncylCount=4\r\n", eSettingsRefusal::kNoSettings},
        {"softwareVer not a number", "[controller]\r\nsoftwareVer=x\r\n", eSettingsRefusal::kNoSettings},
        {"noise", std::string("\x01\xff\x00garbage=", 11), eSettingsRefusal::kNoSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sSettingsLoad result = load(c.text);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_TRUE(result.leaves.empty());
    }
}

TEST_F(SettingsFile, UnknownKeysAndKeysOfAbsentElementsArePassedOver)
{
    const sSettingsLoad result = load("[controller]\r\nsoftwareVer=10000\r\nfuture=1,2\r\n[newSection]\r\nx=y\r\n"
                                      "[passport]\r\nmake=not checked at 10000\r\n[config.engine]\r\ncylCount=6\r\n");
    ASSERT_EQ(result.refusal, eSettingsRefusal::kNone);
    EXPECT_EQ(*staging.config.engine.cylCount.value(), 6);
    EXPECT_FALSE(staging.passport.make.isPresent());
}

TEST(SettingsFileCipher, TheSealedFormOpensUnderItsKeyOnlyAndUnchanged)
{
    const tBytes key = *settingsKeyBytes("00112233445566778899AABBCCDDEEFF");
    const std::string text = "[controller]\r\nsoftwareVer=1220300\r\n[config.engine]\r\ncylCount=4\r\n";
    const tBytes file = encipherSettings(text, key);
    ASSERT_EQ(file.size(), 8 + (text.size() / 8 + 1) * 8 + 32) << "IV, the padded text, the tag";
    const sSettingsText opened = decipherSettings(file, key);
    EXPECT_EQ(opened.refusal, eSettingsRefusal::kNone);
    EXPECT_EQ(opened.text, text);

    auto flipped = [&file](std::size_t at) {
        tBytes changed = file;
        changed[at] ^= 0x01;
        return changed;
    };
    const tBytes unsealed = cBlowfish(key).encipher(tBytes(text.begin(), text.end()));
    const struct {
        const char* what;
        tBytes file;
        std::vector<std::uint8_t> key;
        eSettingsRefusal refusal;
    } cases[] = {
        {"another key", file, *settingsKeyBytes("0011223344556677"), eSettingsRefusal::kDamaged},
        {"a bit of the IV", flipped(1), key, eSettingsRefusal::kDamaged},
        {"a bit of the first block", flipped(8), key, eSettingsRefusal::kDamaged},
        {"a bit of a digit", flipped(text.find("4\r\n")), key, eSettingsRefusal::kDamaged},
        {"a bit of the last block", flipped(file.size() - 33), key, eSettingsRefusal::kDamaged},
        {"a bit of the tag", flipped(file.size() - 1), key, eSettingsRefusal::kDamaged},
        {"no tag", unsealed, key, eSettingsRefusal::kDamaged},
        {"a block short", tBytes(file.begin(), file.end() - 8), key, eSettingsRefusal::kDamaged},
        {"a byte short", tBytes(file.begin(), file.end() - 1), key, eSettingsRefusal::kNoSettings},
        {"too short for a tag", tBytes(47, 0x20), key, eSettingsRefusal::kNoSettings},
        {"empty", tBytes(), key, eSettingsRefusal::kNoSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sSettingsText refused = decipherSettings(c.file, c.key);
        EXPECT_EQ(refused.refusal, c.refusal);
        EXPECT_TRUE(refused.text.empty());
    }
}

// ---- files of the format of before the seal ----

const tBytes kKey = *settingsKeyBytes("00112233445566778899AABBCCDDEEFF");

tBytes bytesOf(std::string_view text) { return tBytes(text.begin(), text.end()); }

// The older format: the IV and the padded text, no tag.
tBytes unsealedFile(std::string_view text, const tBytes& key = kKey) { return cBlowfish(key).encipher(bytesOf(text)); }

TEST_F(SettingsFile, TheWritersTextIsWholeAtEveryLayout)
{
    EXPECT_TRUE(isWholeSettingsText(settingsText(source)));
    cDevKL790s fresh;  // every leaf present
    *fresh.controller.softwareVer.value() = 1;
    EXPECT_TRUE(isWholeSettingsText(settingsText(fresh)));
    for (const unsigned firmware : {10803u, 10900u, 1100000u, 1101339u}) {
        SCOPED_TRACE(firmware);
        cDevKL790s tree;
        tree.setVersion(firmware);
        fillDistinct(tree);
        *tree.controller.softwareVer.value() = firmware;
        EXPECT_TRUE(isWholeSettingsText(settingsText(tree)));
    }
}

TEST(SettingsFileUnsealed, WholeTextIsTheWritersLinesAsTheParserReadsThem)
{
    const std::string head = "[controller]\r\nsoftwareVer=1220300\r\n";
    for (const std::string& text : std::initializer_list<std::string>{
             head,
             "[controller]\nsoftwareVer=1220300\n",                          // LF alone
             head + "\r\n\r\n[config.engine]\r\ncylCount=4\r\n\r\n",         // blank lines
             " [ config.engine ] \r\n\tcylCount = 4 \r\n" + head,           // blanks the parser passes over
             head + "[calib.changeOver]\r\nrailTempOn=-12\r\n[passport]\r\nmake=70, 105 ,97\r\n",
             "[CONTROLLER]\r\nSOFTWAREVER=1\r\n",                            // names without regard to case
             head + "[newSection]\r\nfuture=1,2\r\n",                        // unknown: passed over by a load
         }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isWholeSettingsText(text));
    }
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"empty", ""},
        {"no softwareVer", "[config.engine]\r\ncylCount=4\r\n"},
        {"softwareVer elsewhere", "[config]\r\nsoftwareVer=1220300\r\n"},
        {"softwareVer negative", "[controller]\r\nsoftwareVer=-1\r\n"},
        {"softwareVer two items", "[controller]\r\nsoftwareVer=1,2\r\n"},
        {"softwareVer beyond 32 bits", "[controller]\r\nsoftwareVer=4294967296\r\n"},
        {"a last line without its end", head + "[config.engine]\r\ncylCount=4"},
        {"a comment", head + "; a comment\r\n"},
        {"a hash comment", head + "# a comment\r\n"},
        {"a key without =", head + "cylCount\r\n"},
        {"text after a header", head + "[config.engine]x\r\n"},
        {"an empty header", head + "[]\r\n"},
        {"a double dot", head + "[config..engine]\r\n"},
        {"a header not closed", head + "[config.engine\r\n"},
        {"a key before any header", "cylCount=4\r\n" + head},
        {"an empty key", head + "=4\r\n"},
        {"a blank in a key", head + "cyl Count=4\r\n"},
        {"an empty value", head + "cylCount=\r\n"},
        {"an empty item", head + "make=1,,2\r\n"},
        {"a plus", head + "cylCount=+4\r\n"},
        {"a fraction", head + "cylCount=4.5\r\n"},
        {"a quoted value", head + "cylCount=\"4\"\r\n"},
        {"a letter in a number", head + "displacement=12a\r\n"},
        {"a second =", head + "cylCount=4=5\r\n"},
        {"a CR alone", head + "cylCount=4\rcylCount=5\r\n"},
        {"a control character", head + "cylCount=4\x01\r\n"},
        {"the padding of a text", head + std::string(3, '\x03') + "\r\n"},
        {"a NUL", head + std::string("cylCount=4\0\r\n", 13)},
        {"a byte beyond ASCII", head + "cylCount=4\xC3\xA9\r\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(isWholeSettingsText(c.text));
    }
}

TEST_F(SettingsFile, AFileOfTheFormatOfBeforeTheSealOpensAsUnsealed)
{
    const std::string text = settingsText(source);
    const tBytes sealed = encipherSettings(text, kKey);
    const sSettingsText fromSealed = openSettings(sealed, kKey);
    EXPECT_EQ(fromSealed.refusal, eSettingsRefusal::kNone);
    EXPECT_EQ(fromSealed.seal, eSettingsSeal::kSealed);
    EXPECT_EQ(fromSealed.text, text);

    const tBytes unsealed = unsealedFile(text);
    ASSERT_EQ((unsealed.size() - 32) % 8, 0u) << "the sealed layout fits it too: its tag check fails first";
    EXPECT_EQ(decipherSettings(unsealed, kKey).refusal, eSettingsRefusal::kDamaged) << "the strict reading";
    const sSettingsText opened = openSettings(unsealed, kKey);
    EXPECT_EQ(opened.refusal, eSettingsRefusal::kNone);
    EXPECT_EQ(opened.seal, eSettingsSeal::kUnsealed);
    EXPECT_EQ(opened.text, text);

    // Too short for the sealed layout: 29 bytes of text, 40 of file.
    const std::string least = "[controller]\r\nsoftwareVer=1\r\n";
    ASSERT_EQ(unsealedFile(least).size(), 40u);
    EXPECT_EQ(decipherSettings(unsealedFile(least), kKey).refusal, eSettingsRefusal::kNoSettings);
    EXPECT_EQ(openSettings(unsealedFile(least), kKey).seal, eSettingsSeal::kUnsealed);
    EXPECT_EQ(openSettings(unsealedFile(least), kKey).text, least);
}

// What a seal is for: without one, a changed digit opens as another digit (a bit of the IV flips the
// same bit of the first block's text and garbles nothing).
TEST(SettingsFileUnsealed, DamageThatKeepsTheTextWholeCannotBeSeen)
{
    const std::string text = "[a]\r\nk=4\r\n[controller]\r\nsoftwareVer=1220300\r\n";
    ASSERT_EQ(text.find("4\r\n"), 7u);
    tBytes file = unsealedFile(text);
    file[7] ^= 0x01;
    const sSettingsText opened = openSettings(file, kKey);
    EXPECT_EQ(opened.seal, eSettingsSeal::kUnsealed);
    EXPECT_TRUE(opened.text.starts_with("[a]\r\nk=5\r\n"));
}

TEST(SettingsFileUnsealed, AnythingElseKeepsTheSealedReadingsRefusal)
{
    const std::string head = "[controller]\r\nsoftwareVer=1220300\r\n";
    const std::string text = head + "[config.engine]\r\ncylCount=4\r\ndisplacement=1600\r\n";
    const tBytes file = unsealedFile(text);
    const struct {
        const char* what;
        tBytes file;
        tBytes key;
        eSettingsRefusal refusal;
    } cases[] = {
        {"another key", file, *settingsKeyBytes("0011223344556677"), eSettingsRefusal::kDamaged},
        {"a text with a comment", unsealedFile(head + ";x\r\n"), kKey, eSettingsRefusal::kDamaged},
        {"a text without softwareVer", unsealedFile("[config.engine]\r\ncylCount=4\r\ndisplacement=1600\r\n"), kKey,
         eSettingsRefusal::kDamaged},
        {"a short one without softwareVer", unsealedFile("[config.engine]\r\ncylCount=4\r\n"), kKey,
         eSettingsRefusal::kNoSettings},  // 40 bytes: no room for a tag
        {"a bit of the first block", [&] { tBytes f = file; f[9] ^= 0x01; return f; }(), kKey,
         eSettingsRefusal::kDamaged},
        {"a block short", tBytes(file.begin(), file.end() - 8), kKey, eSettingsRefusal::kDamaged},
        {"a byte short", tBytes(file.begin(), file.end() - 1), kKey, eSettingsRefusal::kNoSettings},
        {"a byte long", [&] { tBytes f = file; f.push_back(0); return f; }(), kKey, eSettingsRefusal::kNoSettings},
        {"the least too short", tBytes(8, 0), kKey, eSettingsRefusal::kNoSettings},
        {"empty", tBytes(), kKey, eSettingsRefusal::kNoSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sSettingsText refused = openSettings(c.file, c.key);
        EXPECT_EQ(refused.refusal, c.refusal);
        EXPECT_TRUE(refused.text.empty());
    }
}

// Cut anywhere, a sealed file opens in no form: deciphered whole, what is left of its tag ends the
// text as noise, or its padding or length is lost. Cut exactly at its tag it is, byte for byte, a
// file of the old format.
TEST_F(SettingsFile, ASealedFileCutShortOrChangedIsRefusedInEveryForm)
{
    const std::string text = "[controller]\r\nsoftwareVer=1220300\r\n[config.engine]\r\ncylCount=4\r\n"
                             "displacement=1600\r\n[passport]\r\nmake=70,105,97,116,0,0,0,0,0,0\r\n";
    const tBytes sealed = encipherSettings(text, kKey);
    for (std::size_t cut = 1; cut < sealed.size(); ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        const sSettingsText opened = openSettings(tBytes(sealed.begin(), sealed.end() - std::ptrdiff_t(cut)), kKey);
        if (cut == 32) {
            EXPECT_EQ(opened.seal, eSettingsSeal::kUnsealed);
            continue;
        }
        EXPECT_NE(opened.refusal, eSettingsRefusal::kNone);
        EXPECT_TRUE(opened.text.empty());
    }
    for (std::size_t at = 0; at < sealed.size(); ++at) {
        for (const std::uint8_t bit : {0x01, 0x80}) {
            SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
            tBytes changed = sealed;
            changed[at] ^= bit;
            EXPECT_NE(openSettings(changed, kKey).refusal, eSettingsRefusal::kNone);
        }
    }
    // The full text of a tree, cut by whole blocks.
    const tBytes full = encipherSettings(settingsText(source), kKey);
    for (std::size_t cut = 8; cut < full.size(); cut += 8) {
        if (cut == 32) continue;
        SCOPED_TRACE("full cut " + std::to_string(cut));
        EXPECT_NE(openSettings(tBytes(full.begin(), full.end() - std::ptrdiff_t(cut)), kKey).refusal,
                  eSettingsRefusal::kNone);
    }
}

TEST(SettingsFileKey, HexadecimalKeysOfFourToFiftySixBytes)
{
    EXPECT_EQ(settingsKeyBytes("0aFf00b1"), (tBytes{0x0A, 0xFF, 0x00, 0xB1}));
    EXPECT_EQ(settingsKeyBytes(std::string(112, 'e'))->size(), 56u);
    for (const std::string& bad : {std::string("0aFf00b"), std::string("0aFf00"), std::string("0aFf00g1"),
                                   std::string(114, 'e'), std::string(), std::string("0a Ff00b1")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(settingsKeyBytes(bad).has_value());
    }
}

TEST(CaptureHeader, PairsDecodeLowNibbleFirst)
{
    const struct {
        std::string line;
        tBytes image;
    } cases[] = {
        {";   ", {0x00}},       {"; %*", {0xA5}},      {"; //", {0xFF}},         {"; / ", {0x0F}},
        {";  /", {0xF0}},       {"; \"!$#", {0x12, 0x34}}, {"; ", {}},          {"; %*\r\n; more", {0xA5}},
        {"; %*\nxx", {0xA5}},   {";   \r", {0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(decodeCaptureHeader(c.line), c.image);
    }
}

TEST(CaptureHeader, EveryByteRoundTripsThroughTheCaptureLogsEncoding)
{
    std::string line = "; ";
    tBytes image;
    for (int b = 0; b < 256; ++b) {
        image.push_back(std::uint8_t(b));
        line += char(0x20 + (b & 0x0F));
        line += char(0x20 + (b >> 4));
    }
    EXPECT_EQ(decodeCaptureHeader(line + "\r\n"), image);
}

TEST(CaptureHeader, NoImageFromOtherStartsOrAHalfPair)
{
    for (const std::string& line : {std::string(";x  "), std::string(" ;  "), std::string(";"), std::string(),
                                    std::string("; %"), std::string("; %\r\n"), std::string(";  \n")}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(decodeCaptureHeader(line).has_value());
    }
    // A line with no end within the bound, though the file goes on.
    EXPECT_FALSE(decodeCaptureHeader("; " + std::string(kMaxCaptureHeaderBytes, ' ')).has_value());
}

}  // namespace
