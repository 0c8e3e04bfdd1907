// The options page: its OBD and controller lines, the OBD restart with its intervals and the
// Bluetooth port, the reconnect timer, and its keys.
#include <gtest/gtest.h>

#include <QTest>

#include "gui/kit/Gui_timer.h"
#include "gui/shell/Main_test_support.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_starter.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"

using namespace fulmora;
using namespace fulmora::testing;

TEST(OptionsTexts, AdapterVersionsOnlyForTheVersionShape)
{
    const struct {
        std::intptr_t value;
        const char* text;   // nullptr: "unavailable"
    } cases[] = {{std::intptr_t(0x80000104u), "1.4"}, {std::intptr_t(0x80000105u), "1.5"}, {0, nullptr},
                 {kErrTimeout, nullptr},               {-2000001, nullptr},                {0x104, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto text = adapterDetectVersion(c.value);
        EXPECT_EQ(text.has_value(), c.text != nullptr);
        if (c.text != nullptr && text) {
            EXPECT_EQ(*text, QString::fromLatin1(c.text));
        }
    }
    EXPECT_EQ(adapterInfoText("AMX 530", 1234), "AMX 530/001234");
    EXPECT_EQ(adapterInfoText("AMX 530", 12345678), "AMX 530/12345678");
}

class OptionsTest : public MainWindowFixture {
protected:
    void obd(int code, std::intptr_t value) { obdMessage(options, code, value); }
    QString adapterLine() const { return options->VObdIFaceLL->text(); }
};

TEST_F(OptionsTest, TheLinesShowWhatTheWorkersReport)
{
    options->VEcuLL->setText("3/1.22.00/2");
    postFromWorker(options->messageHandle(), WM_DEVICE_DAEMON, ddConnecting, 0);
    EXPECT_EQ(options->VEcuLL->text(), "unavailable");

    obd(odAdapterDetect, std::intptr_t(0x80000104u));
    EXPECT_EQ(adapterLine(), "1.4");
    obd(odAdapterDetect, 0);
    EXPECT_EQ(adapterLine(), "unavailable");
    obd(odAdapterDetect, std::intptr_t(0x80000105u));
    obd(odAdapterDetect, kErrTimeout);
    EXPECT_EQ(adapterLine(), "unavailable");
    obd(odAdapterDetect, std::intptr_t(0x80000105u));
    obd(odProtocol, 4);
    EXPECT_EQ(adapterLine(), "1.5");
    for (int code : {dmStarted, odDisconnected, odAdapterInfo}) {
        obd(odAdapterDetect, std::intptr_t(0x80000105u));
        obd(code, 0);
        EXPECT_EQ(adapterLine(), "unavailable") << code;
    }

    options->FormShow();   // no vendor library loaded
    EXPECT_EQ(options->VObdDllLL->text(), "unavailable");
    EXPECT_FALSE(options->ObdReconnectTM->enabled());
}

TEST_F(OptionsTest, AFailedOrGivenUpWorkerIsRestartedSlowerWhileNoControllerIsRead)
{
    obd(dmFinished, 0);   // a worker that ended well is not restarted
    EXPECT_FALSE(options->ObdReconnectTM->enabled());

    obd(odGaveUp, 0);
    EXPECT_TRUE(options->ObdReconnectTM->enabled());
    EXPECT_EQ(options->ObdReconnectTM->interval(), 5000);

    options->ObdReconnectTM->trigger();
    EXPECT_FALSE(options->ObdReconnectTM->enabled());
    EXPECT_EQ(options->ObdReconnectTM->interval(), 500);
    EXPECT_EQ(log, tCallLog{"obd restart"});

    devDaemon.exists = true;
    devDaemon.ready = true;
    obd(dmFinished, kErrSystem);
    EXPECT_TRUE(options->ObdReconnectTM->enabled());
    EXPECT_EQ(options->ObdReconnectTM->interval(), 500);

    options->startReconnectTimer(2000);
    EXPECT_EQ(options->ObdReconnectTM->interval(), 2000);
    options->startReconnectTimer(cObdStarterHost::kKeepInterval);
    EXPECT_EQ(options->ObdReconnectTM->interval(), 2000);
}

TEST_F(OptionsTest, TheBluetoothPortIsClosedForTheRestartAndAnOpenOneBlocksIt)
{
    devDaemon.exists = true;
    devDaemon.ready = true;
    config->ObdTypeCB->setCurrentIndex(kObdVelmarBluetooth);
    gObdBluetooth.store(true);
    btPort->isPortOpen = true;
    obd(odGaveUp, 0);
    EXPECT_FALSE(btPort->isPortOpen);

    btPort->isPortOpen = true;   // opened again meanwhile: a worker still talks through it
    options->ObdReconnectTM->trigger();
    EXPECT_TRUE(gObdBluetooth.load());
    EXPECT_TRUE(log.empty());

    btPort->isPortOpen = false;
    options->startReconnectTimer(cObdStarterHost::kKeepInterval);
    options->ObdReconnectTM->trigger();
    EXPECT_EQ(log, tCallLog{"obd restart"});

    config->ObdTypeCB->setCurrentIndex(kObdVelmarElm);
    btPort->isPortOpen = true;
    options->ObdReconnectTM->trigger();
    EXPECT_FALSE(gObdBluetooth.load());
    EXPECT_EQ(log, (tCallLog{"obd restart", "obd restart"}));
}

TEST_F(OptionsTest, KeysCloseThePageAndF4OpensTheLiveDisplay)
{
    makeMainForm();
    for (Qt::Key key : {Qt::Key_F4, Qt::Key_F2, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        options->show();
        options->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(options));
        options->ObdModeCB->setFocus();
        QTest::keyClick(options->windowHandle(), key);
        EXPECT_FALSE(options->isVisible());
    }
    EXPECT_TRUE(DisplayForm->isVisible());
    EXPECT_TRUE(ConfigForm->isVisible());
    EXPECT_FALSE(CalibForm->isVisible());
}

TEST_F(OptionsTest, TheWebLinkGetsItsScheme)
{
    options->WebLinkLLClick();
    options->MailToServiceLLClick();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0], "http://" + options->WebLinkLL->text());
    EXPECT_EQ(links[1], "mailto:" + options->MailToServiceLL->text());
}
