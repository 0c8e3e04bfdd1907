#include "gui/shell/Gui_language.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "app/App_wiring.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/calib/Gui_map_editor.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_dlg_vpow.h"
#include "gui/config/Gui_injector.h"
#include "gui/datatransfer/Gui_choose_dir.h"
#include "gui/datatransfer/Gui_choose_file.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/datatransfer/Gui_set_passwd.h"
#include "gui/datatransfer/Gui_set_passwd_progress.h"
#include "gui/devpanels/Gui_debug.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_log_options.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Gui_options.h"
#include "gui/shell/Gui_service_alert.h"
#include "obd/Obd_amx_module.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_elm_dtcdb.h"
#include "platform/Pf_ini_file.h"

namespace fulmora {

namespace {

// The texts of the port lists depend on the language ("Auto", "No OBD"); a refill brings them
// into the new one, and the entry is found again by its text.
void reselectByText(QComboBox* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findText(text));
}

void reselectByIndex(QComboBox* box, int index)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index < box->count() ? index : -1);
}

// The order in which a language change retranslates the windows. The splash window, the
// simulator panel, the gas-injector window, the wiring-diagram viewer and the watch windows keep
// the language they were made in.
std::vector<QWidget*> windowsToRetranslate()
{
    return {MainForm,       OptionsForm,     ConfigForm,   CalibForm,      DisplayForm,           AutoIdleForm,
            AutoDriveForm,  InfoForm,        ConfirmForm,  DataExForm,     ChooseFileForm,        ChooseDirForm,
            SetPasswdForm,  SetPasswdProgressForm, GetPasswdForm, ServiceAlertForm, DiagForm,   DebugForm,
            PrecalibForm,   LogOptionsForm,  FormMapEditor, VpowForm,      FormInjector};
}

}  // namespace

std::vector<sLanguage> buildLanguageList(const QStringList& catalogues, const QString& markerFolder)
{
    std::vector<sLanguage> languages{{"en", kEnglishName}};
    for (const QString& entry : catalogues) {
        const QString fileName = QFileInfo(entry).fileName();
        languages.push_back({fileName.left(fileName.size() - 3).toLower().toStdString(), {}});
    }
    const QDir folder(markerFolder);
    const QFileInfoList markers = folder.entryInfoList({QStringLiteral("*.lc")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& marker : markers) {
        const QString name = marker.fileName();
        const std::string code = name.left(name.size() - 3).toLower().toStdString();
        const bool listed = std::any_of(languages.begin(), languages.end(),
                                        [&](const sLanguage& language) { return language.code == code; });
        if (!listed) languages.push_back({code, {}});
    }
    return languages;
}

std::optional<QString> nameForLanguage(const std::vector<sLanguage>& languages, const std::string& wanted)
{
    if (wanted == "en") return QString::fromLatin1(kEnglishName);
    for (std::size_t i = 1; i < languages.size(); ++i) {
        if (languages[i].code == wanted) return QString::fromStdString(languages[i].name);
    }
    return std::nullopt;
}

bool loadInFallbackOrder(const std::function<bool(const std::string&)>& load, const std::string& code)
{
    if (!load) return false;
    return load(code) || load("en") || load("pl");
}

sLanguageServices programLanguageServices()
{
    sLanguageServices services;
    services.loadVendorLibrary = [](const std::string& language) {
        if (gObdModule == nullptr) return false;
        gObdModule->setLanguage(language);
        return gObdModule->load();
    };
    services.loadDtcTable = [](const std::string& language) { return DtcDatabase::instance()->load(language); };
    // The worker may be inside the vendor library; it must end before the library is reloaded.
    services.stopObdWorker = [] {
        if (gObdDaemon == nullptr) return false;
        stopAndFree(gObdDaemon);
        return true;
    };
    return services;
}

void retranslateWindows(const std::string& code)
{
    QString ecuPort, obdPort;
    int logIndex = -1, modeIndex = -1;
    if (ConfigForm != nullptr) {
        ecuPort = ConfigForm->EcuIFaceCB->currentText();
        obdPort = ConfigForm->ObdIFaceCB->currentText();
        logIndex = ConfigForm->ObdLogCB->currentIndex();
        modeIndex = ConfigForm->ObdModeCB->currentIndex();
    }
    useLanguage(QString::fromStdString(code));
    for (QWidget* window : windowsToRetranslate()) {
        if (window != nullptr) retranslateComponent(window);
    }
    if (ConfigForm != nullptr) {
        ConfigForm->EcuIFaceCBDropDown();
        reselectByText(ConfigForm->EcuIFaceCB, ecuPort);
        ConfigForm->ObdIFaceCBDropDown();
        reselectByText(ConfigForm->ObdIFaceCB, obdPort);
        reselectByIndex(ConfigForm->ObdModeCB, modeIndex);
        reselectByIndex(ConfigForm->ObdLogCB, logIndex);
    }
}

// The vendor library and the trouble-code table fall back to English where the language has none;
// a settings file that cannot be written keeps the choice for this run only. An empty service is
// not there.
void switchOuterLanguage(const std::string& code, const sLanguageServices& services)
{
    const bool wasRunning = services.stopObdWorker && services.stopObdWorker();
    loadInFallbackOrder(services.loadVendorLibrary, code);
    if (services.loadDtcTable && !services.loadDtcTable(code)) services.loadDtcTable("en");
    if (gIniFile != nullptr) storeLanguage(*gIniFile, code);
    if (wasRunning && ConfigForm != nullptr) ConfigForm->ObdIFaceCBChange(ConfigForm->ObdIFaceCB);
}

}  // namespace fulmora
