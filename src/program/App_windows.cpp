#include <optional>

#include <QApplication>
#include <QComboBox>

#include "app/App_direct_vis_daemon.h"
#include "app/App_globals.h"
#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_drive_obsolete.h"
#include "calib/Calib_drive_unified.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_fulmora.h"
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
#include "gui/kit/Gui_info.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Gui_options.h"
#include "gui/shell/Gui_sch.h"
#include "gui/shell/Gui_service_alert.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "program/App_entry.h"
#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

bool isVisDaemonActive() { return gVisDaemon && gVisDaemon->isActive(); }

// The password dialog's way to the device daemon of the moment.
class cProgramPasswordDaemon : public cPasswordDaemon {
public:
    void supplyPassword(const std::string& password) override
    {
        if (gDevDaemon) gDevDaemon->supplyPassword(password);
    }
    void requestRandomPassword() override
    {
        if (gDevDaemon) gDevDaemon->requestRandomPassword();
    }
    bool randomPassword(std::string& password) override
    {
        return gDevDaemon && gDevDaemon->randomPassword(password) == kOk;
    }
};

cPasswordDaemon* passwordDaemon()
{
    static cProgramPasswordDaemon daemon;
    return gDevDaemon ? &daemon : nullptr;
}

std::vector<sWindowStep> firstWindows()
{
    return {
        windowStep<TMainForm>("MainForm", MainForm),
        windowStep<TSimulForm>("SimulForm", SimulForm, [] { return new TSimulForm(gDevice); }),
    };
}

TDebugForm* makeDebugForm()
{
    auto* form = new TDebugForm(gDevice);
    form->setVisActiveQuery(isVisDaemonActive);
    form->setDisplayRefresh([] {
        if (DisplayForm) DisplayForm->updateForm();
    });
    return form;
}

TGetPasswdForm* makeGetPasswdForm()
{
    auto* form = new TGetPasswdForm;
    form->setDaemonAccess(passwordDaemon);
    return form;
}

TServiceAlertForm* makeServiceAlertForm()
{
    auto* form = new TServiceAlertForm;
    form->setProgrammingOpener([] {
        if (!DataExForm) return;
        DataExForm->show();
        DataExForm->raise();
    });
    return form;
}

// Feature 0 of the capability object unlocks the drive calibration over the petrol ECU link.

// The first page's generations are made here; a generation without a maker refuses its start.
TAutoDriveForm* makeAutoDriveForm()
{
    sDriveFormLinks links{*gDevice,
                          *gPetEcu,
                          [] { return gCapabilities && gCapabilities->hasObdFeature(kObdDriveCalibFeature); },
                          isVisDaemonActive,
                          [](cDriveForm& form) { return std::make_unique<cObsoleteDriveCalib>(form); },
                          [](cDriveForm& form) { return std::make_unique<cBehemothDriveCalib>(form, gSensorTables); },
                          [](cDriveForm& form) -> std::unique_ptr<cDriveCalib> {
                              return std::make_unique<cUnifiedDriveCalib>(form, gSensorTables, gPhaseNumber);
                          }};
    return new TAutoDriveForm(std::move(links), CalibForm);
}

// The current idle procedure ends with the configuration window sending the rail's injector
// characteristic again.
TAutoIdleForm* makeAutoIdleForm()
{
    auto* form = new TAutoIdleForm(CalibForm);
    form->setVisActiveQuery(isVisDaemonActive);
    form->setRailChange([] {
        if (ConfigForm) ConfigForm->RailTypeCBChange(ConfigForm->RailTypeCB);
    });
    return form;
}

// A running idle or drive procedure scales the shown gas injection time.
sCalibFactorQuery calibFactorQuery()
{
    const auto idle = []() -> std::optional<double> {
        if (!AutoIdleForm || !AutoIdleForm->calib) return std::nullopt;
        return AutoIdleForm->calib->factor();
    };
    const auto drive = []() -> std::optional<double> {
        if (!AutoDriveForm || !AutoDriveForm->calib) return std::nullopt;
        return AutoDriveForm->calib->factor();
    };
    return {idle, drive};
}

// A window with a creation handler of its own; `make` builds it (plain `new T` by default).
template <typename T>
sWindowStep createdStep(std::string name, T*& pointer, std::function<T*()> make = {})
{
    sWindowStep step = windowStep<T>(std::move(name), pointer, std::move(make));
    step.formCreate = [](QWidget* window) { static_cast<T*>(window)->FormCreate(); };
    return step;
}

// A screen that asks whether live data flows and has a creation handler of its own (the
// configuration window's starts the first connection attempt and the OBD adapter); `configure`
// gives it what else it asks of the program.
template <typename T>
sWindowStep screenStep(std::string name, T*& pointer, std::function<void(T&)> configure = {})
{
    return createdStep<T>(std::move(name), pointer, [configure = std::move(configure)] {
        auto* form = new T;
        form->setVisActiveQuery(isVisDaemonActive);
        if (configure) configure(*form);
        return form;
    });
}

// The windows after the main window and the simulator panel, in the order the program makes them:
// the configuration window last, so the workers it starts find every listener in place.
std::vector<sWindowStep> laterWindows()
{
    return {
        screenStep<TDisplayForm>("DisplayForm", DisplayForm,
                                 [](TDisplayForm& form) { form.setCalibFactorQuery(calibFactorQuery()); }),
        screenStep<TCalibForm>("CalibForm", CalibForm,
                               [](TCalibForm& form) { form.setCalibFactorQuery(calibFactorQuery()); }),
        createdStep<TFormMapEditor>("FormMapEditor", FormMapEditor),
        createdStep<TAutoIdleForm>("AutoIdleForm", AutoIdleForm, makeAutoIdleForm),
        createdStep<TAutoDriveForm>("AutoDriveForm", AutoDriveForm, makeAutoDriveForm),
        createdStep<TDataExForm>("DataExForm", DataExForm),
        createdStep<TChooseFileForm>("ChooseFileForm", ChooseFileForm),
        createdStep<TChooseDirForm>("ChooseDirForm", ChooseDirForm),
        windowStep<TInfoForm>("InfoForm", InfoForm),
        windowStep<TConfirmForm>("ConfirmForm", ConfirmForm),
        createdStep<TSetPasswdForm>("SetPasswdForm", SetPasswdForm),
        createdStep<TSetPasswdProgressForm>("SetPasswdProgressForm", SetPasswdProgressForm),
        windowStep<TGetPasswdForm>("GetPasswdForm", GetPasswdForm, makeGetPasswdForm),
        screenStep<TDiagForm>("DiagForm", DiagForm),
        windowStep<TDebugForm>("DebugForm", DebugForm, makeDebugForm),
        createdStep<TGasInjConfigForm>("GasInjConfigForm", GasInjConfigForm),
        windowStep<TSchForm>("SchForm", SchForm),
        screenStep<TPrecalibForm>("PrecalibForm", PrecalibForm),
        windowStep<TWatchForm>("WatchForm", WatchForm),
        windowStep<TWatchEditForm>("WatchEditForm", WatchEditForm),
        createdStep<TLogOptionsForm>("LogOptionsForm", LogOptionsForm),
        createdStep<TVpowForm>("VpowForm", VpowForm),
        windowStep<TServiceAlertForm>("ServiceAlertForm", ServiceAlertForm, makeServiceAlertForm),
        windowStep<TOptionsForm>("OptionsForm", OptionsForm),
        createdStep<TFormInjector>("FormInjector", FormInjector),
        screenStep<TConfigForm>("ConfigForm", ConfigForm,
                                [](TConfigForm& form) { form.setCalibFactorQuery(calibFactorQuery()); }),
    };
}

}  // namespace

sProgramEnv programEnvironment()
{
    sProgramEnv env;
    env.firstWindows = firstWindows();
    env.windows = laterWindows();
    env.applyLanguage = [] {
        if (MainForm) MainForm->LangCBChange();
    };
    env.runLoop = [] { QApplication::exec(); };
    return env;
}

}  // namespace fulmora
