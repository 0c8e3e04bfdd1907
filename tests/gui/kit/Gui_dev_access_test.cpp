// Where the program's device daemon stands, as the windows' edits ask it: a real daemon (gDevDaemon)
// over a scripted controller, caught while it reads the configuration, after its read, and after its
// run ended before, during or after the read. Only a run that can still read, or a read the windows
// have not shown yet, refuses an edit; a use of the settings as a whole is refused also after a read
// cut short, with its own message. The windows' own refusals are pinned with a fake daemon in their
// tests.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_tree_entry.h"
#include "link/Dd_dev_daemon.h"
#include "link/Scripted_controller.h"
#include "runtime/Mt_stop.h"
#include "support/Eventually.h"
#include "support/Scoped_global.h"
#include "tree/Ds_tree_lock.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using namespace std::chrono_literals;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::cScriptedController;
using fulmora::testing::eventually;

namespace {

constexpr unsigned kFirmware = 1220300;

// The guards' decision for each stage of the daemon and each state of the tree's settings, and what
// the fitter is told: an edit waits only for a read under way or not shown yet, a use of the
// settings as a whole also for one cut short, which waiting does not mend.
TEST(TreeEntryGuards, RefuseByStageAndSettingsWithTheirOwnText)
{
    using eSettings = cDevKL790s::eSettingsState;
    const QString reading = readingText();
    const QString cut = cutShortText();
    const QString taken;
    const struct {
        const char* what;
        eControllerStage stage;
        eSettings settings;
        QString edit;       // what the fitter is told of an edit; empty: taken
        QString settingsUse;
    } cases[] = {
        {"a read runs", eControllerStage::kReading, eSettings::kCutShort, reading, reading},
        {"a read runs over settings shown", eControllerStage::kReading, eSettings::kShown, reading, reading},
        {"a read ended whole, not shown yet", eControllerStage::kRead, eSettings::kReadNotShown, reading, reading},
        {"ready, the read's end not noted yet", eControllerStage::kRead, eSettings::kCutShort, reading, reading},
        {"a read ended whole, then the link dropped", eControllerStage::kNone, eSettings::kReadNotShown, reading,
         reading},
        {"a read cut short, no controller", eControllerStage::kNone, eSettings::kCutShort, taken, cut},
        {"a read shown", eControllerStage::kRead, eSettings::kShown, taken, taken},
        {"no controller, settings whole", eControllerStage::kNone, eSettings::kShown, taken, taken},
    };
    fulmora::testing::cStageDevDaemon daemon;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cDevKL790s tree;
        *tree.config.engine.cylCount.value() = 2;
        if (c.settings != eSettings::kShown) tree.beginConfigurationRead();
        if (c.settings == eSettings::kReadNotShown) tree.endConfigurationRead();
        ASSERT_EQ(tree.settingsState(), c.settings);
        daemon.stage = c.stage;

        fulmora::testing::cToldMessages messageBox;
        const bool isEditTaken = editTreeUnlessReading(tree, [&tree] { *tree.config.engine.cylCount.value() = 4; });
        EXPECT_EQ(isEditTaken, c.edit.isEmpty());
        EXPECT_EQ(*tree.config.engine.cylCount.value(), isEditTaken ? 4 : 2);
        bool isUsed = false;
        EXPECT_EQ(useSettingsUnlessReading(tree, [&isUsed](eControllerStage) { isUsed = true; }),
                  c.settingsUse.isEmpty());
        EXPECT_EQ(isUsed, c.settingsUse.isEmpty());
        std::vector<QString> told;
        for (const QString& text : {c.edit, c.settingsUse})
            if (!text.isEmpty()) told.push_back(text);
        EXPECT_EQ(messageBox.told, told);
    }
}

class DevDaemonStage : public ::testing::Test {
protected:
    ~DevDaemonStage() override
    {
        release = true;
        stopAndFree(gDevDaemon);
    }

    // A daemon of the program over `controller`, resumed.
    void start(cScriptedController* controller)
    {
        gDevDaemon = new cDevDaemon(&tree, new cTreeMap(&tree), controller);
        ASSERT_EQ(gDevDaemon->setWantedBaudRate(9600), kOk);
        ASSERT_EQ(gDevDaemon->resume(), kOk);
    }

    eControllerStage stage() { return programDevDaemonAccess().controllerStage(); }

    bool isTaken(unsigned char cylinders)
    {
        return editTreeUnlessReading(tree, [this, cylinders] { *tree.config.engine.cylCount.value() = cylinders; });
    }

    // As the main window does on the notification of a read that had ended: the windows show it.
    void showRead()
    {
        const cTreeLock lock(tree);
        tree.markReadShown();
    }

    bool isSettingsTaken()
    {
        return useSettingsUnlessReading(tree, [](eControllerStage) {});
    }

    unsigned char cylinders()
    {
        const cTreeLock lock(tree);
        return *tree.config.engine.cylCount.value();
    }

    // Holds the daemon in its first transfer of `name` until release.
    void holdAt(cScriptedController& controller, const char* name)
    {
        controller.onTransfer = [this, name](int, const std::string& at) {
            if (at != name) return;
            isHeld = true;
            while (!release && !currentStopToken().stop_requested()) std::this_thread::sleep_for(1ms);
        };
    }

    cDevKL790s tree;
    cScopedGlobal<cDevDaemon*> daemonGlobal{gDevDaemon, nullptr};
    fulmora::testing::cToldMessages messageBox;
    std::atomic<bool> isHeld{false};
    std::atomic<bool> release{false};
};

TEST_F(DevDaemonStage, OnlyARunThatCanStillReadRefusesAnEdit)
{
    EXPECT_EQ(stage(), eControllerStage::kNone) << "no daemon";
    EXPECT_TRUE(isTaken(3));

    auto* controller = new cScriptedController(kFirmware, false);
    holdAt(*controller, "passport");
    start(controller);
    ASSERT_TRUE(eventually([this] { return isHeld.load(); }));
    EXPECT_EQ(stage(), eControllerStage::kReading);
    EXPECT_FALSE(isTaken(4));
    EXPECT_EQ(cylinders(), 3);
    EXPECT_EQ(messageBox.told, std::vector<QString>{readingText()});

    release = true;
    ASSERT_TRUE(eventually([] { return gDevDaemon->isReady(); }));
    EXPECT_EQ(stage(), eControllerStage::kRead);
    EXPECT_FALSE(isTaken(4)) << "the windows not yet refreshed from the read";
    showRead();
    EXPECT_TRUE(isTaken(4));
    EXPECT_EQ(messageBox.told, std::vector<QString>(2, readingText()));
}

// The rate step that changed the controller's rate, a refused read and a port failure end the run
// after the identification, in the rate step or in the configuration read; a port failure after the
// read ends it too. None is taken up again: the daemon stays current, identified, until the next
// connection, and waiting for its read would be waiting for ever.
TEST_F(DevDaemonStage, ARunThatEndedTakesEditsAsWithNoController)
{
    const struct {
        const char* what;
        std::function<void(cScriptedController&)> script;
        bool isRead;
    } cases[] = {
        {"the rate step changed the controller's rate",
         [](cScriptedController& c) { *c.memory.controller.sciBaudrate.value() = 4; }, false},
        {"the controller refused the read of its rate setting",
         [](cScriptedController& c) {
             c.failTransfer = 0;
             c.failCode = kErrRefused;
         },
         false},
        {"the port failed in the rate step",
         [](cScriptedController& c) {
             c.failTransfer = 0;
             c.failCode = kErrSystem;
         },
         false},
        {"the port failed in the configuration read",
         [](cScriptedController& c) {
             c.failTransfer = 2;
             c.failCode = kErrSystem;
         },
         false},
        {"the port failed after the read", [](cScriptedController&) {}, true},
    };
    unsigned char count = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stopAndFree(gDevDaemon);
        auto* controller = new cScriptedController(kFirmware, false);
        c.script(*controller);
        start(controller);
        if (c.isRead) {
            ASSERT_TRUE(eventually([] { return gDevDaemon->isReady(); }));
            // As the main window does once the configuration is read.
            showRead();
            programDevDaemonAccess().setWriteThreshold(kWindowRequest);
            controller->with([controller] {
                controller->failTransfer = int(controller->log.size());
                controller->failCode = kErrSystem;
            });
            ASSERT_TRUE(isTaken(++count)) << "the write that fails";
        }
        ASSERT_TRUE(eventually([] { return gDevDaemon->hasEnded(); }));
        EXPECT_NE(gDevDaemon->softwareVer(), 0u) << "identified";
        EXPECT_EQ(stage(), eControllerStage::kNone);
        EXPECT_TRUE(isTaken(++count));
        EXPECT_EQ(cylinders(), count);
    }
    EXPECT_TRUE(messageBox.told.empty());
}

// A configuration read loads the controller's values over the tree's part by part. One cut short
// leaves the two mixed, which waiting does not mend, and one that ended whole counts only once the
// windows have shown it, also when the link dropped before they did: until then a use of the
// settings as a whole is refused whatever the stage, while edits go on as it has them.
TEST_F(DevDaemonStage, TheSettingsCountAsWholeOnlyOnceAReadThatEndedIsShown)
{
    EXPECT_TRUE(isSettingsTaken()) << "no read begun: the start-up values";

    auto* cutShort = new cScriptedController(kFirmware, false);
    cutShort->failTransfer = 2;   // the configuration read's first
    cutShort->failCode = kErrSystem;
    start(cutShort);
    ASSERT_TRUE(eventually([] { return gDevDaemon->hasEnded(); }));
    EXPECT_EQ(stage(), eControllerStage::kNone);
    EXPECT_TRUE(isTaken(3));
    EXPECT_FALSE(isSettingsTaken());
    showRead();
    EXPECT_FALSE(isSettingsTaken()) << "the notification of a read cut short shows nothing whole";
    EXPECT_EQ(messageBox.told, std::vector<QString>(2, cutShortText()));

    messageBox.told.clear();
    stopAndFree(gDevDaemon);
    auto* controller = new cScriptedController(kFirmware, false);
    start(controller);
    ASSERT_TRUE(eventually([] { return gDevDaemon->isReady(); }));
    EXPECT_EQ(stage(), eControllerStage::kRead);
    EXPECT_FALSE(isSettingsTaken()) << "read, not yet shown";
    // The link drops before the main window takes the read's notification.
    controller->with([controller] {
        controller->failTransfer = int(controller->log.size());
        controller->failCode = kErrSystem;
    });
    {
        const cTreeEdit edit(tree);
        tree.display.rpm.setReadRequest(kWindowRequest);
    }
    ASSERT_TRUE(eventually([] { return gDevDaemon->hasEnded(); }));
    EXPECT_EQ(stage(), eControllerStage::kNone);
    EXPECT_FALSE(isSettingsTaken()) << "read whole, not yet shown";
    EXPECT_FALSE(isTaken(4)) << "a screen still shows the controller before";
    showRead();
    EXPECT_TRUE(isSettingsTaken());
    EXPECT_TRUE(isTaken(4));
    EXPECT_EQ(messageBox.told, std::vector<QString>(3, readingText()));
}

}  // namespace
