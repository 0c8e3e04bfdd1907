#include "gui/shell/Gui_main_calls.h"

#include <QFrame>
#include <QLabel>

#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_gas_inj_config.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/devpanels/Gui_debug.h"
#include "gui/devpanels/Gui_watch.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Gui_options.h"

namespace fulmora {

namespace mainwindow {

void showScreen(eScreen screen)
{
    if (MainForm == nullptr) return;
    switch (screen) {
    case eScreen::kConfig: MainForm->ConfigBtnClick(); break;
    case eScreen::kCalib: MainForm->CalibBtnClick(); break;
    case eScreen::kDisplay: MainForm->DisplayBtnClick(); break;
    case eScreen::kDataEx: MainForm->DataExBtnClick(); break;
    case eScreen::kDiagnostics: MainForm->DiagnBtnClick(); break;
    }
}

void raiseScreen(eScreen screen)
{
    QWidget* window = nullptr;
    switch (screen) {
    case eScreen::kConfig: window = ConfigForm; break;
    case eScreen::kCalib: window = CalibForm; break;
    case eScreen::kDisplay: window = DisplayForm; break;
    case eScreen::kDataEx: window = DataExForm; break;
    case eScreen::kDiagnostics: window = DiagForm; break;
    }
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void showEcuPortError(int result)
{
    if (MainForm != nullptr) MainForm->showEcuPortError(result);
}

void showObdPortError(int result)
{
    if (MainForm != nullptr) MainForm->showObdPortError(result);
}

void showObdStatus(eObdStatus status)
{
    if (MainForm == nullptr) return;
    switch (status) {
    case eObdStatus::kCleared:
        MainForm->ObdStatusLL->setText(QString());
        break;
    case eObdStatus::kUnavailable:
        setTranslatedText(MainForm->ObdStatusLL, designText("unavailable"));
        break;
    case eObdStatus::kDisabled:
        setTranslatedText(MainForm->ObdStatusLL, designText("disabled"));
        break;
    }
}

void setConnectButtonVisible(bool visible)
{
    if (MainForm != nullptr) MainForm->ConnectBtn->setVisible(visible);
}

void showCapturePhase(const QString& number, const QString& elapsed)
{
    if (MainForm == nullptr) return;
    setTranslatedText(MainForm->PhaseLL, "Phase", number);
    MainForm->DurationLL->setText(elapsed);
}

void setCaptureColour(std::uint32_t colour)
{
    if (MainForm == nullptr) return;
    QPalette palette = MainForm->StatsSH->palette();
    palette.setColor(QPalette::Window, colorFromDesign(colour));
    MainForm->StatsSH->setPalette(palette);
}

}  // namespace mainwindow

namespace {

void addHandle(std::vector<tWindowHandle>& handles, QWidget* window)
{
    if (auto* listener = dynamic_cast<cWorkerListener*>(window)) handles.push_back(listener->messageHandle());
}

}  // namespace

std::vector<tWindowHandle> deviceListenerHandles()
{
    std::vector<tWindowHandle> handles;
    for (QWidget* window : std::initializer_list<QWidget*>{
             MainForm, OptionsForm, ConfigForm, CalibForm, DisplayForm, AutoIdleForm, AutoDriveForm, GetPasswdForm,
             DiagForm, DebugForm, PrecalibForm, WatchForm, GasInjConfigForm}) {
        addHandle(handles, window);
    }
    return handles;
}

std::vector<tWindowHandle> liveListenerHandles()
{
    std::vector<tWindowHandle> handles;
    for (QWidget* window : std::initializer_list<QWidget*>{MainForm, OptionsForm, ConfigForm, CalibForm, DisplayForm,
                                                            AutoIdleForm, AutoDriveForm, DiagForm, DebugForm,
                                                            PrecalibForm, WatchForm}) {
        addHandle(handles, window);
    }
    return handles;
}

}  // namespace fulmora
