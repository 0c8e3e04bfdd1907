// The program's own start-up in-process, offscreen, with its real windows and no serial port: every
// window in its place, its wide check boxes and radio buttons taking a click anywhere on them, the
// configuration window's first choices and its start of the connection and the OBD adapter, the
// order of the workers' listeners, and what shut-down leaves in the settings file. The sequence
// itself is pinned with recording windows in App_entry_test; the connection to a simulated
// controller in test_program.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "app/App_direct_vis_daemon.h"
#include "app/App_globals.h"
#include "app/App_kl790s.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/calib/Gui_map_editor.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_dlg_vpow.h"
#include "gui/config/Gui_gas_inj_config.h"
#include "gui/config/Gui_injector.h"
#include "gui/datatransfer/Gui_choose_dir.h"
#include "gui/datatransfer/Gui_choose_file.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/datatransfer/Gui_set_passwd.h"
#include "gui/datatransfer/Gui_set_passwd_progress.h"
#include "gui/devpanels/Gui_debug.h"
#include "gui/devpanels/Gui_simul.h"
#include "gui/devpanels/Gui_watch.h"
#include "gui/devpanels/Gui_watch_edit.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_log_options.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_listener.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Gui_main_calls.h"
#include "gui/shell/Gui_options.h"
#include "gui/shell/Gui_sch.h"
#include "gui/shell/Gui_service_alert.h"
#include "link/Cm_io_comport.h"
#include "platform/Pf_ini_file.h"
#include "platform/Pf_program_folder.h"
#include "program/App_entry.h"
#include "support/Temp_folder.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

const std::vector<std::string> kCreationOrder = {
    "MainForm", "SimulForm", "DisplayForm", "CalibForm", "FormMapEditor", "AutoIdleForm", "AutoDriveForm",
    "DataExForm", "ChooseFileForm", "ChooseDirForm", "InfoForm", "ConfirmForm", "SetPasswdForm",
    "SetPasswdProgressForm", "GetPasswdForm", "DiagForm", "DebugForm", "GasInjConfigForm", "SchForm",
    "PrecalibForm", "WatchForm", "WatchEditForm", "LogOptionsForm", "VpowForm", "ServiceAlertForm",
    "OptionsForm", "FormInjector", "ConfigForm"};

tWindowHandle handleOf(QWidget* window)
{
    auto* listener = dynamic_cast<cWorkerListener*>(window);
    return listener ? listener->messageHandle() : kNoWindow;
}

class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProgramFolder(folder.path());
        std::filesystem::create_directories(folder.path() / "tty");
        // No serial port at all: the connection scans an empty list and waits for its timer.
        cComPort::setPortListSource({(folder.path() / "tty").string(), (folder.path() / "tty").string(), {}});
        previousBox = setErrorBoxHandler([this](const QString& text) { errors.push_back(text.toStdString()); });
        env = programEnvironment();
        env.createApp = [this] { return new cKL790sApp(instanceFolder.path(), programWiring()); };
    }
    void TearDown() override
    {
        setErrorBoxHandler(previousBox);
        cComPort::setPortListSource({});
        setProgramFolder({});
    }

    cTempFolder folder;
    cTempFolder instanceFolder;
    sProgramEnv env;
    tErrorBoxHandler previousBox;
    std::vector<std::string> errors;
};

TEST_F(ProgramWindows, EveryWindowInItsPlaceAndTheConfigurationWindowStartsBothLinks)
{
    std::vector<std::string> table;
    for (const auto& step : env.firstWindows) table.push_back(step.name);
    for (const auto& step : env.windows) table.push_back(step.name);
    EXPECT_EQ(table, kCreationOrder);

    bool looped = false;
    env.runLoop = [&] {
        looped = true;
        const std::vector<QWidget*> windows = {
            MainForm, SimulForm, DisplayForm, CalibForm, FormMapEditor, AutoIdleForm, AutoDriveForm, DataExForm,
            ChooseFileForm, ChooseDirForm, InfoForm, ConfirmForm, SetPasswdForm, SetPasswdProgressForm,
            GetPasswdForm, DiagForm, DebugForm, GasInjConfigForm, SchForm, PrecalibForm, WatchForm, WatchEditForm,
            LogOptionsForm, VpowForm, ServiceAlertForm, OptionsForm, FormInjector, ConfigForm};
        for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_NE(windows[i], nullptr) << kCreationOrder[i];
        ASSERT_NE(ConfigForm, nullptr);
        ASSERT_NE(MainForm, nullptr);
        EXPECT_TRUE(gFormsCreated);
        EXPECT_TRUE(MainForm->isVisible());

        // Nothing stored: "Auto" and "No OBD", the rate list hidden at 9600, no OBD log.
        EXPECT_EQ(ConfigForm->EcuIFaceCB->currentIndex(), 0);
        EXPECT_EQ(ConfigForm->EcuIFaceCB->currentText(), QStringLiteral("Auto"));
        EXPECT_EQ(ConfigForm->ObdIFaceCB->currentIndex(), 0);
        EXPECT_EQ(ConfigForm->ObdIFaceCB->currentText(), QStringLiteral("No OBD"));
        EXPECT_EQ(ConfigForm->ObdIFaceCB->itemText(ConfigForm->ObdIFaceCB->count() - 1), QStringLiteral("USB"));
        EXPECT_EQ(ConfigForm->BaudrateCB->currentText(), QStringLiteral("9600"));
        EXPECT_TRUE(ConfigForm->BaudrateCB->isHidden());
        EXPECT_EQ(ConfigForm->ObdLogCB->currentIndex(), 0);
        EXPECT_FALSE(ConfigForm->ObdLogCB->isEnabled()) << "No OBD leaves the OBD controls off";
        // An automatic scan over no port at all waits for its restart timer.
        EXPECT_TRUE(ConfigForm->ReconnectTM->enabled());
        EXPECT_EQ(gObdDaemon, nullptr);

        // The workers' listeners, in their orders.
        const std::vector<tWindowHandle> live = {
            handleOf(MainForm), handleOf(OptionsForm), handleOf(ConfigForm), handleOf(CalibForm),
            handleOf(DisplayForm), handleOf(AutoIdleForm), handleOf(AutoDriveForm), handleOf(DiagForm),
            handleOf(DebugForm), handleOf(PrecalibForm), handleOf(WatchForm)};
        EXPECT_EQ(liveListenerHandles(), live);
        const std::vector<tWindowHandle> device = {
            handleOf(MainForm), handleOf(OptionsForm), handleOf(ConfigForm), handleOf(CalibForm),
            handleOf(DisplayForm), handleOf(AutoIdleForm), handleOf(AutoDriveForm), handleOf(GetPasswdForm),
            handleOf(DiagForm), handleOf(DebugForm), handleOf(PrecalibForm), handleOf(WatchForm),
            handleOf(GasInjConfigForm)};
        EXPECT_EQ(deviceListenerHandles(), device);
        for (const tWindowHandle handle : device) EXPECT_NE(handle, kNoWindow);
    };

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_TRUE(looped);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(ConfigForm, nullptr);
    EXPECT_EQ(gDevDaemon, nullptr);
    // The OBD start stored its choice; shut-down flushed the file.
    cIniFile ini(folder.path() / "Fulmora.ini");
    EXPECT_EQ(ini.readString("Config", "ObdInterface", "?"), "No OBD");
    EXPECT_EQ(ini.readInteger("Config", "ObdType", -1), 0);
}

// Check boxes and radio buttons laid out wider than their captions take a press anywhere on
// them, as the fitter expects of the whole control. The press is released off the control, so no
// handler runs.
TEST_F(ProgramWindows, EveryWideCheckBoxAndRadioButtonTakesAPressAtItsFarRight)
{
    std::vector<std::string> wide;
    env.runLoop = [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) continue;
                if (button->width() <= button->sizeHint().width()) continue;
                const std::string name = (window->objectName() + QLatin1Char('.') +
                                          (button->objectName().isEmpty() ? button->text() : button->objectName()))
                                             .toStdString();
                wide.push_back(name);
                const bool wasEnabled = button->isEnabled();
                button->setEnabled(true);
                QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() / 2));
                EXPECT_TRUE(button->isDown()) << name;
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-10, -10));
                button->setEnabled(wasEnabled);
            }
        }
    };
    EXPECT_EQ(runProgram(env), 0);
    EXPECT_FALSE(wide.empty());
}

// The screens scale the gas time they show by the running idle procedure's factor: the program
// hands them a query that reaches the idle window's procedure.
TEST_F(ProgramWindows, TheCalibrationScreenScalesTheGasTimeByTheRunningIdleProcedure)
{
    class cHalvingProcedure : public cIdleCalib {
    public:
        using cIdleCalib::cIdleCalib;
        void start() override {}
        void stop() override {}
        void onElementUpdated(const cElement*) override {}
        bool fuelStateReached() override { return true; }
        float factor() const override { return 0.5f; }
    };

    env.runLoop = [&] {
        ASSERT_NE(gDevice, nullptr);
        ASSERT_NE(AutoIdleForm, nullptr);
        {
            const cTreeLock lock(*gDevice);
            *gDevice->display.gasInjTime.value() = 4000;
        }
        CalibForm->show();
        CalibForm->updatePreview();
        EXPECT_EQ(CalibForm->PreviewGasInjLL->text(), formatNumber(4.0, 2));
        AutoIdleForm->calib = std::make_unique<cHalvingProcedure>(*AutoIdleForm);
        CalibForm->updatePreview();
        EXPECT_EQ(CalibForm->PreviewGasInjLL->text(), formatNumber(2.0, 2));
        AutoIdleForm->calib.reset();
        CalibForm->hide();
    };

    EXPECT_EQ(runProgram(env), 0);
}

}  // namespace
