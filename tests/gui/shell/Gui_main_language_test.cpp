// The main window's creation and languages: the language list from the catalogues and the marker
// files, the stored language's selection, the vendor library's fallback order, a malformed sensor
// table, and the language switch with its retranslation and OBD worker restart.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "app/App_settings.h"
#include "gui/shell/Main_test_support.h"
#include "runtime/Bs_result.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

std::vector<std::string> codesOf(const std::vector<sLanguage>& languages)
{
    std::vector<std::string> codes;
    for (const sLanguage& language : languages) codes.push_back(language.code);
    return codes;
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    return items;
}

}  // namespace

TEST(MainLanguageList, CataloguesThenNewMarkerCodes)
{
    cTempFolder folder;
    const auto locale = folder.path() / "locale";
    std::filesystem::create_directories(locale / "dir.lc");
    for (const char* name : {"PL.lc", "pl.lc", "De.lc", "notes.txt"}) std::ofstream(locale / name) << "";

    const auto languages = buildLanguageList({"/x/pl.mo", "ru.mo", "pl.mo"}, QString::fromStdString(locale.string()));
    EXPECT_EQ(codesOf(languages), (std::vector<std::string>{"en", "pl", "ru", "pl", "de"}));
    EXPECT_EQ(languages[0].name, "English");

    EXPECT_EQ(codesOf(buildLanguageList({}, QString::fromStdString((folder.path() / "none").string()))),
              std::vector<std::string>{"en"});
}

TEST(MainLanguageList, TheStoredCodeIsFoundFromTheSecondEntryOn)
{
    const std::vector<sLanguage> languages{{"en", "English"}, {"pl", "Polski"}, {"en", "Second English"}};
    EXPECT_EQ(nameForLanguage(languages, "en"), QString("English"));
    EXPECT_EQ(nameForLanguage(languages, "pl"), QString("Polski"));
    EXPECT_EQ(nameForLanguage(languages, "de"), std::nullopt);
    EXPECT_EQ(nameForLanguage({{"en", "English"}}, "de"), std::nullopt);
}

TEST(MainLanguageList, TheLibraryFallsBackToEnglishThenPolish)
{
    std::vector<std::string> tried;
    auto failUntil = [&](std::string good) {
        tried.clear();
        return [&tried, good](const std::string& code) {
            tried.push_back(code);
            return code == good;
        };
    };
    EXPECT_TRUE(loadInFallbackOrder(failUntil("de"), "de"));
    EXPECT_EQ(tried, std::vector<std::string>{"de"});
    EXPECT_TRUE(loadInFallbackOrder(failUntil("en"), "de"));
    EXPECT_EQ(tried, (std::vector<std::string>{"de", "en"}));
    EXPECT_FALSE(loadInFallbackOrder(failUntil("none"), "de"));
    EXPECT_EQ(tried, (std::vector<std::string>{"de", "en", "pl"}));
}

class MainLanguageTest : public MainWindowFixture {
protected:
    void storeLanguageSetting(const char* code) { ini->writeString("Config", "Language", code); }
    std::string storedLanguage() { return cIniFile(ini->fileName()).readString("Config", "Language", "none"); }
};

TEST_F(MainLanguageTest, TheBoxListsTheNamesSortedAndSelectsEnglishForEn)
{
    writeFile("locale/de.lc");
    storeLanguageSetting("en");
    makeMainForm();
    // "de" has no catalogue, so its name is what the layer answers for a missing message.
    EXPECT_EQ(itemsOf(MainForm->LangCB), (QStringList{"English", "language-name", "Polski"}));
    EXPECT_EQ(MainForm->LangCB->currentText(), "English");
    EXPECT_EQ(libraryLoads, std::vector<std::string>{"en"});
}

TEST_F(MainLanguageTest, AStoredLanguageWithoutMarkerSelectsEnglishButTheLibraryTriesItFirst)
{
    storeLanguageSetting("de");
    libraryAnswers = [](const std::string& code) { return code == "en"; };
    makeMainForm();
    EXPECT_EQ(MainForm->LangCB->currentText(), "English");
    EXPECT_EQ(libraryLoads, (std::vector<std::string>{"de", "en"}));
}

TEST_F(MainLanguageTest, WithoutAStoredLanguageTheLayersLanguageCountsCutToTwoLetters)
{
    useLanguage("pl_PL");
    makeMainForm();
    EXPECT_EQ(MainForm->LangCB->currentText(), "Polski");
    EXPECT_EQ(libraryLoads, std::vector<std::string>{"pl"});
}

TEST_F(MainLanguageTest, TheLayersLanguageIsTakenBeforeNamingTheLanguagesSwitchesIt)
{
    // Naming "Polski" switches the layer to pl; the default must still be the English it was on.
    makeMainForm();
    EXPECT_EQ(MainForm->LangCB->currentText(), "English");
    EXPECT_EQ(libraryLoads, std::vector<std::string>{"en"});
}

TEST_F(MainLanguageTest, AMalformedSensorTableIsReportedAndTheRestOfTheCreationRuns)
{
    writeFile("sensor11.dll", "not a number\n");
    storeLanguageSetting("pl");
    makeMainForm();
    EXPECT_EQ(errorBoxes, QStringList{"sensor11.dll: ."});
    EXPECT_EQ(MainForm->LangCB->currentText(), "Polski");
    EXPECT_EQ(libraryLoads, std::vector<std::string>{"pl"});
}

TEST_F(MainLanguageTest, NothingSwitchesBeforeEveryWindowExists)
{
    makeMainForm();
    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("Polski"));
    MainForm->LangCBChange();
    EXPECT_EQ(options->FlashBtn->text(), "ECU Programming");
    EXPECT_EQ(storedLanguage(), "none");
    EXPECT_TRUE(dtcLoads.empty());
}

TEST_F(MainLanguageTest, ASwitchRetranslatesRestartsARunningWorkerAndStoresTheChoice)
{
    makeMainForm();
    config->EcuIFaceCB->addItems({"Auto", "/dev/ttyS0"});
    config->EcuIFaceCB->setCurrentIndex(1);
    config->ObdIFaceCB->addItems({"No OBD", "Auto", "/dev/ttyUSB1"});
    config->ObdIFaceCB->setCurrentIndex(2);
    config->ObdModeCB->setCurrentIndex(1);
    config->ObdLogCB->setCurrentIndex(1);
    int changeEvents = 0;
    for (QComboBox* box : {config->EcuIFaceCB, config->ObdIFaceCB, config->ObdModeCB, config->ObdLogCB})
        QObject::connect(box, &QComboBox::currentIndexChanged, [&] { ++changeEvents; });
    auto* worker = new cFakeObdWorker(&petEcu, folder.path());
    ASSERT_EQ(worker->resume(), kOk);
    gObdDaemon = worker;
    gFormsCreated = true;
    libraryLoads.clear();

    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("Polski"));
    MainForm->LangCBChange();

    EXPECT_NE(options->FlashBtn->text(), "ECU Programming");   // retranslated
    EXPECT_NE(ConfirmForm->findChild<QPushButton*>("YesBtn")->text(), "YES");
    EXPECT_EQ(gObdDaemon, nullptr);
    EXPECT_EQ(libraryLoads, std::vector<std::string>{"pl"});
    EXPECT_EQ(dtcLoads, std::vector<std::string>{"pl"});
    EXPECT_EQ(storedLanguage(), "pl");
    EXPECT_EQ(log, tCallLog{"obd start from list"});   // no controller: no identification rebuilt
    EXPECT_EQ(config->EcuIFaceCB->currentText(), "/dev/ttyS0");
    EXPECT_EQ(config->ObdIFaceCB->currentText(), "/dev/ttyUSB1");
    EXPECT_EQ(config->ObdModeCB->currentIndex(), 1);
    EXPECT_EQ(config->ObdLogCB->currentIndex(), 1);
    EXPECT_EQ(changeEvents, 0);

    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("English"));
    MainForm->LangCBChange();
    EXPECT_EQ(options->FlashBtn->text(), "ECU Programming");
    EXPECT_EQ(log, tCallLog{"obd start from list"});   // no worker ran: none is started
    EXPECT_EQ(storedLanguage(), "en");
}

TEST_F(MainLanguageTest, ASwitchWithAConnectedControllerRebuildsItsTexts)
{
    makeMainForm();
    devDaemon.exists = true;
    devDaemon.ready = true;
    gFormsCreated = true;
    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("Polski"));
    MainForm->LangCBChange();
    EXPECT_EQ(log, (tCallLog{"config", "calib", "display", "diag", "dataex", "write threshold 1", "read threshold 1"}));
}

TEST_F(MainLanguageTest, AFailingTableLoadFallsBackToEnglish)
{
    services.loadDtcTable = [this](const std::string& code) {
        dtcLoads.push_back(code);
        return false;
    };
    makeMainForm();
    gFormsCreated = true;
    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("Polski"));
    MainForm->LangCBChange();
    EXPECT_EQ(dtcLoads, (std::vector<std::string>{"pl", "en"}));
    EXPECT_EQ(storedLanguage(), "pl");
}
