// The vendor library binding through a real dlopen of the stand-in library: loading and its failures,
// the language folders, the two-call text protocol, connect and its events, error names, versions and
// the worker registration. The worker's own loop is pinned in Obd_amx_daemon_test.cpp.
#include <gtest/gtest.h>

#include <memory>

#include "Amx_standin.h"
#include "obd/Obd_amx_daemon.h"
#include "obd/Obd_amx_module.h"
#include "runtime/Bs_result.h"
#include "support/Recording_window.h"

using namespace fulmora;
using fulmora::testing::cAmxProgramFolder;

namespace {

struct AmxModuleFixture : ::testing::Test {
    cAmxProgramFolder program;
    cEvent startEvent{true, true};
    cObdModule module{program.path(), &startEvent};
    cPetEcu ecu;
    fulmora::testing::cRecordingWindow window;
    // A registered worker that never runs: the binding posts through it to the window.
    std::unique_ptr<cAmxObdDaemon> worker;

    void SetUp() override
    {
        worker = std::make_unique<cAmxObdDaemon>(&module, "USB", &ecu, program.path());
        worker->setMessageId(2);
        worker->connect(new cSimpleSignalSlot(window.handle()));
        cObdModule::setDaemon(worker.get());
    }

    // Writes the script and loads the library afresh, so Init reads it.
    void loadWith(const std::string& script)
    {
        program.script(script);
        module.setLanguage("en");
        ASSERT_TRUE(module.load());
    }

    std::vector<std::pair<int, std::intptr_t>> posted()
    {
        std::vector<std::pair<int, std::intptr_t>> out;
        for (const auto& m : window.messages()) {
            EXPECT_EQ(m.message, WM_OBD_DAEMON);
            out.emplace_back(m.code, m.value);
        }
        return out;
    }
};

using Posted = std::vector<std::pair<int, std::intptr_t>>;

}  // namespace

TEST(AmxModuleLoad, MissingFileMissingEntryPointOrNotALibraryLeavesItUnloaded)
{
    struct {
        const char* name;
        const char* library;
        const char* contents;
    } const cases[] = {
        {"no file", nullptr, nullptr},
        {"no reset entry point", "noreset", nullptr},
        {"not a library", nullptr, "MZ this is no shared object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cAmxProgramFolder program(c.library);
        if (c.contents) program.temp().write(cObdModule::kLibraryFileName, c.contents);
        program.script("");
        cObdModule module(program.path(), nullptr);
        module.setLanguage("en");
        EXPECT_FALSE(module.load());
        EXPECT_FALSE(module.isLoaded());
        EXPECT_EQ(module.dllVersion(), "unavailable");
        EXPECT_FALSE(fulmora::loadObdModule(module, "de"));
        EXPECT_FALSE(module.isLoaded());
        std::string text = "old";
        EXPECT_EQ(module.powertrain(6, text), cObdModule::kErrLibraryException);
        EXPECT_EQ(text, "");
        EXPECT_TRUE(program.calls().empty());
    }
}

TEST_F(AmxModuleFixture, InitGetsTheLanguageFolderOptionsAndAResetStartEvent)
{
    program.script("");
    module.setLanguage("en");
    ASSERT_TRUE(module.load());
    EXPECT_TRUE(module.isLoaded());
    EXPECT_FALSE(startEvent.isSignalled());
    EXPECT_EQ(program.calls(), std::vector<std::string>{"init NOTHREAD ONLYFIRSTFROZEFRAME user"});
    EXPECT_EQ(module.dllVersion(), "2.1.0.17");

    module.unload();
    EXPECT_FALSE(module.isLoaded());
    EXPECT_EQ(module.dllVersion(), "unavailable");
    EXPECT_EQ(program.calls().back(), "free");
}

TEST(AmxModuleLoad, LanguageWithoutFolderFallsBackToEnglishThenPolish)
{
    struct {
        const char* folders;
        const char* language;
        bool loaded;
        const char* initIn;
    } const cases[] = {
        {"de en pl", "de", true, "de"},
        {"en pl", "de", true, "en"},
        {"pl", "de", true, "pl"},
        {"", "de", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("folders: ") + c.folders);
        cAmxProgramFolder program;
        std::istringstream folders(c.folders);
        for (std::string language; folders >> language;) program.script("", language);
        cObdModule module(program.path(), nullptr);
        EXPECT_EQ(fulmora::loadObdModule(module, c.language), c.loaded);
        // Init failing in every language still leaves the library itself loaded, without a handle.
        EXPECT_TRUE(module.isLoaded());
        if (c.initIn) {
            EXPECT_TRUE(program.called("init NOTHREAD ONLYFIRSTFROZEFRAME user", c.initIn));
        }
    }
}

TEST(AmxModuleLoad, WithoutHandleEveryCallGetsTheLibrarysNoHandleAnswer)
{
    cAmxProgramFolder program;
    cObdModule module(program.path(), nullptr);
    module.setLanguage("xx");
    EXPECT_FALSE(module.load());
    ASSERT_TRUE(module.isLoaded());
    std::string text;
    EXPECT_EQ(module.powertrain(6, text), -3);
    EXPECT_EQ(module.dtc(3, text), -3);
    EXPECT_EQ(module.reset(), -3);
    EXPECT_EQ(module.disconnect(), -1);
    EXPECT_EQ(module.connect("USB", ""), -3);
}

TEST(AmxModuleLoad, LibraryWithoutVersionNoteStillLoads)
{
    cAmxProgramFolder program("nonote");
    program.script("");
    cObdModule module(program.path(), nullptr);
    module.setLanguage("en");
    EXPECT_TRUE(module.load());
    EXPECT_EQ(module.dllVersion(), "unavailable");
    EXPECT_EQ(cObdModule::fileVersion(program.path() / "no such file"), "unavailable");
}

TEST_F(AmxModuleFixture, ConnectPassesPortAndLogFolderAndStoresTheAdapterVersion)
{
    struct {
        const char* version;
        const char* number;
        const char* text;
        int stored;
    } const cases[] = {
        {"532", "532017", "5.3.2", 532017},
        {"53", "530000", "53", 530000},
        {"5321", "5321", "5321", 5321},
        {"532", "53x", "5.3.2", 0},
        {"(null)", "(null)", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        loadWith(std::string("event type=6 version=") + c.version + " number=" + c.number + "\n");
        const std::size_t before = window.messages().size();
        EXPECT_EQ(module.connect("USB", "log/"), 0);
        EXPECT_TRUE(program.called("connect USB|||log/|"));
        EXPECT_EQ(module.adapterVersionText(), c.text);
        EXPECT_EQ(module.adapterVersion(), c.stored);
        // A version event without a protocol event leaves "none reported".
        EXPECT_EQ(module.protocolIndex(), cObdModule::kNoProtocol);
        ASSERT_EQ(posted().size(), before + 1);
        EXPECT_EQ(posted().back(), std::make_pair(odAdapterInfo, std::intptr_t{1}));
    }
}

TEST_F(AmxModuleFixture, UnloadKeepsTheLastAdapterVersionNumber)
{
    loadWith("event type=6 version=532 number=532017\n");
    ASSERT_EQ(module.connect("USB", ""), 0);
    module.unload();
    EXPECT_EQ(module.adapterVersionText(), "unavailable");
    EXPECT_EQ(module.dllVersion(), "unavailable");
    EXPECT_EQ(module.adapterVersion(), 532017);
}

TEST_F(AmxModuleFixture, ProtocolEventMatchesTheEightDescriptionsExactly)
{
    struct {
        const char* description;
        std::uint8_t index;
        std::intptr_t posted;
    } const cases[] = {
        {"CAN ISO/DIS 15765-4 [11/250]", 0, 0}, {"CAN ISO/DIS 15765-4 [11/500]", 1, 1},
        {"CAN ISO/DIS 15765-4 [29/250]", 2, 2}, {"CAN ISO/DIS 15765-4 [29/500]", 3, 3},
        {"ISO 9141-2", 4, 4},                   {"KW2 ISO/DIS 14230-4 [FAST]", 5, 5},
        {"VPW ISO/DIS 11519-4", 6, 6},          {"PWM ISO/DIS 11519-4", 7, 7},
        {"can ISO/DIS 15765-4 [11/500]", 255, -1}, {"ISO 9141-2 ", 255, -1},
        {"(null)", 255, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        loadWith(std::string("event type=7 text=") + c.description + "\n");
        ASSERT_EQ(module.connect("USB", ""), 0);
        EXPECT_EQ(module.protocolIndex(), c.index);
        EXPECT_EQ(posted().back(), std::make_pair(odProtocol, c.posted));
    }
}

TEST_F(AmxModuleFixture, FailedConnectDisconnectsAndReportsAMissingAdapter)
{
    struct {
        int result;
        bool adapterInfo;
    } const cases[] = {{-506, true}, {-505, true}, {-510, false}, {-19, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        loadWith("event type=7 text=ISO 9141-2\nconnect result=" + std::to_string(c.result) + "\n");
        program.clearCalls();
        const std::size_t before = window.messages().size();
        EXPECT_EQ(module.connect("USB", ""), c.result);
        EXPECT_EQ(program.calls(), (std::vector<std::string>{"connect USB||||", "disconnect"}));
        EXPECT_EQ(module.protocolIndex(), cObdModule::kNoProtocol);
        const Posted expected = c.adapterInfo ? Posted{{odAdapterInfo, 0}} : Posted{};
        const Posted all = posted();
        EXPECT_EQ(Posted(all.begin() + static_cast<long>(before), all.end()), expected);
    }
}

TEST_F(AmxModuleFixture, ConnectThatThrowsReloadsTheLibrary)
{
    loadWith("connect throw=1\n");
    program.clearCalls();
    EXPECT_EQ(module.connect("USB", ""), cObdModule::kErrLibraryException);
    EXPECT_EQ(posted(), (Posted{{odAdapterInfo, 0}}));
    EXPECT_EQ(program.calls(),
              (std::vector<std::string>{"connect USB||||", "free", "init NOTHREAD ONLYFIRSTFROZEFRAME user"}));
    EXPECT_TRUE(module.isLoaded());
    EXPECT_EQ(module.dllVersion(), "2.1.0.17");
}

TEST_F(AmxModuleFixture, TextFetchesFollowTheTwoCallProtocol)
{
    enum eRead { kPid, kFrame, kCodes };
    struct {
        eRead read;
        const char* script;
        int result;
        std::string text;
    } const cases[] = {
        {kPid, "pid pid=6 text=6\\tSTFT\\t\\t%\\t12.5", 0, "6\tSTFT\t\t%\t12.5"},
        {kPid, "pid pid=6 result=-22", -22, ""},
        {kPid, "pid pid=6 result=-17", -17, ""},
        {kPid, "pid pid=6 result=-605", 0, ""},
        {kPid, "pid pid=6 result=-607", 0, ""},
        {kPid, "pid pid=6 result=-608", -608, ""},
        {kPid, "pid pid=6 result=3", 3, ""},
        {kPid, "pid pid=6 text=", cObdModule::kErrLibraryException, ""},
        {kPid, "pid pid=6 second=-12 text=abc", -12, ""},
        {kPid, "pid pid=6 text=a\\0b\\0", 0, std::string("a\0b\0", 4)},
        // A library that claims more than the buffer it was given: only the buffer is read.
        {kPid, "pid pid=6 overlen=4096 text=abc", 0, "abc"},
        {kFrame, "frozen text=x\\t1", 0, "x\t1"},
        {kFrame, "frozen result=-803", 0, ""},
        {kFrame, "frozen result=-26", -26, ""},
        {kFrame, "frozen result=1", 1, ""},
        {kFrame, "frozen second=-804 text=abc", -804, ""},
        {kCodes, "dtc mode=3 text=ECU\\tP0301", 0, "ECU\tP0301"},
        {kCodes, "dtc mode=3 result=-703", 0, ""},
        {kCodes, "dtc mode=3 result=-705", 0, ""},
        {kCodes, "dtc mode=3 result=-22", -22, ""},
        {kCodes, "dtc mode=3 result=4", 0, ""},
        {kCodes, "dtc mode=3 second=-704 text=abc", -1, ""},
        {kCodes, "dtc mode=3 text=", cObdModule::kErrLibraryException, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        loadWith(std::string(c.script) + "\n");
        std::string text = "previous";
        const int result = c.read == kPid ? module.powertrain(6, text)
                           : c.read == kFrame ? module.frozeFrame(text)
                                              : module.dtc(3, text);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(AmxModuleFixture, DisconnectAndResetAnswers)
{
    loadWith("disconnect result=-19\nreset result=-901\n");
    EXPECT_EQ(module.disconnect(), -1);
    EXPECT_EQ(module.reset(), -901);
    loadWith("disconnect result=0\nreset result=0\n");
    EXPECT_EQ(module.disconnect(), 0);
    EXPECT_EQ(module.reset(), 0);
}

TEST(AmxModuleNames, ErrorNames)
{
    const std::pair<int, const char*> cases[] = {
        {-22, "-22 (ERR_PARAMETER_NOT_SUPPORTED)"},
        {0, "0 (no error)"},
        {-999, "-999 (unknown)"},
        {2, "2"},
        {-1000000, "-1000000 (unknown)"},
        {-1, "-1 (ERR_DLL_LOAD_FAILED)"},
        {-26, "-26 (ERR_REPLY_CONTAINS_STATUS_TIMEOUT)"},
        {-506, "-506 (ERR_THREADOBD_AMX530_NOTFOUND)"},
        {-603, "-603 (unknown)"},
        {-901, "-901 (ERR_RESET_UNEXPECTED_ERROR)"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(cObdModule::errorName(code), name);
}

TEST_F(AmxModuleFixture, EventsReachOnlyTheRegisteredWorkerAndNoneAfterItIsDeleted)
{
    loadWith("event type=6 version=532 number=532017\n");
    // Deleting the worker withdraws its registration; the next events are dropped, not delivered
    // through a freed worker.
    worker.reset();
    EXPECT_EQ(module.connect("USB", ""), 0);
    EXPECT_EQ(module.adapterVersion(), 532017);
    EXPECT_TRUE(window.messages().empty());

    // A later worker registers afresh; deleting an older one does not withdraw the newer one.
    fulmora::testing::cRecordingWindow second;
    auto older = std::make_unique<cAmxObdDaemon>(&module, "USB", &ecu, program.path());
    auto newer = std::make_unique<cAmxObdDaemon>(&module, "USB", &ecu, program.path());
    newer->setMessageId(2);
    newer->connect(new cSimpleSignalSlot(second.handle()));
    cObdModule::setDaemon(older.get());
    cObdModule::setDaemon(newer.get());
    older.reset();
    EXPECT_EQ(module.connect("USB", ""), 0);
    EXPECT_EQ(second.messages().size(), 1u);
    newer.reset();
}
