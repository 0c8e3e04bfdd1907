#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_language.h"
#include "gui/shell/Gui_main_calls.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;

namespace fulmora {

class cDevDaemonAccess;
class cKeyPreview;
class cTimer;

// ---- the panel's texts, without widgets ----

// The controller's firmware version for the identification panel: a value above 1000000 is taken
// without its last two digits, which mark a release candidate when not 00; points go in front of
// the last two digits and of the two before them (1220000 -> "1.22.00", 10803 -> "1.08.03", 999 ->
// ".9.99"); a release candidate appends "rc" and its number ("1.10.13rc35").
struct sEcuVersion {
    QString text;
    bool isReleaseCandidate = false;
};
sEcuVersion formatEcuVersion(std::uint32_t softwareVer);
// "KL" + type + "0" + channels + "S" (+ " Plus"): type 6 with 4 channels is "KL604S".
QString ecuModelLabel(int typeCode, unsigned channelCount, bool isPlus);
// The controller's date field: its bytes up to the first zero (at most all 22), one character each.
QString ecuDateText(const unsigned char (&dateTime)[22]);
// A serial port as the status panel names it: its device name without "/dev/" ("/dev/ttyUSB0" ->
// "ttyUSB0", as short as "COM3"); any other name as it is.
QString portDeviceName(const QString& port);
// `base` (translated) with " (port)" when the port is known and `dots` dots.
QString connectingText(const QString& base, const QString& port, int dots);

// The program's main window: the launcher of the five main screens (F2 to F6), the language box,
// the capture group, the maker's links, and the status panel that tells the fitter whether the
// controller is being looked for, is loading its data, is connected (with its identification),
// needs a password or cannot be reached, and what the OBD adapter is doing.
//
// It listens to the device daemon (first of its listeners), the live-data daemon and the OBD
// worker. Its creation loads the sensor tables, builds the language list, selects the stored
// language and loads the vendor OBD library in it; LangCBChange switches the whole program's
// language once gFormsCreated is set. The other windows are reached through their program-wide
// pointers, each skipped while empty. One instance (MainForm); UI thread only.
class TMainForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    static constexpr int kCheatIntervalMs = 50;
    static constexpr int kBringToFrontIntervalMs = 300;

    // devDaemon: the device daemon of the current connection (the program's gDevDaemon when none is
    // given); services: the language steps' outside work (the program's when empty).
    explicit TMainForm(QWidget* parent = nullptr, cDevDaemonAccess* devDaemon = nullptr,
                       sLanguageServices services = {});
    ~TMainForm() override;

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;
    void onObdMessage(int code, std::intptr_t value) override;

    void showConnecting();
    // A port error (isPortError) shows "COM port error"; anything else clears the line (0 does so at a fresh start).
    void showEcuPortError(const int& result);
    void showObdPortError(const int& result);
    void onEcuConnected();

    // Applies the language LangCB shows; does nothing until gFormsCreated is set.
    void LangCBChange();

    // The five screens; the other main windows call these for their own F2 to F6.
    void ConfigBtnClick();
    void CalibBtnClick();
    void DisplayBtnClick();
    void DataExBtnClick();
    void DiagnBtnClick();
    void ExitBtnClick();
    void ConnectBtnClick();
    void btnCaptureClick();
    void btnStopClick();
    void LogoClick();
    void WebLinkLLClick();
    void MailToOfficeLLClick();
    void MailToServiceLLClick();
    void CheatTMTimer();
    void BringToFrontTMTimer();

    QLabel* VersionLL;
    QLabel* BuildLL;
    QLabel* SoftVersionDescLL;
    QLabel* EcuVersionDescLL;
    QLabel* EcuVersionLL;
    QLabel* EcuDateDescLL;
    QLabel* EcuDateLL;
    QLabel* EcuTypeDescLL;
    QLabel* EcuTypeLL;
    QLabel* EcuSerialNoDescLL;
    QLabel* EcuSerialNoLL;
    QLabel* StatusLL;
    QLabel* ConnStatusDescLL;
    QLabel* ConnStatusLL;
    QLabel* ObdStatusDescLL;
    QLabel* ObdStatusLL;
    QLabel* HelpDescLL;
    QLabel* WebLinkLL;
    QLabel* MailToOfficeLL;
    QLabel* MailToServiceLL;
    QLabel* PhaseLL;
    QLabel* DurationLL;
    QLabel* Logo;
    QFrame* StatsSH;
    QComboBox* LangCB;
    cShadowButton* ExitBtn;
    cShadowButton* VrShadowButton1;
    cShadowButton* ConfigBtn;
    cShadowButton* CalibBtn;
    cShadowButton* DisplayBtn;
    cShadowButton* DataExBtn;
    cShadowButton* DiagnBtn;
    cShadowButton* btnCapture;
    cShadowButton* btnStop;
    cShadowButton* ConnectBtn;
    cTimer* CheatTM;
    cTimer* BringToFrontTM;

private:
    void buildLayout();
    void buildStatusPanel(QWidget* panel);
    void FormCreate();
    void loadSensorTables();
    void buildLanguages();
    // current: the translation layer's language before the list was built, as a two-letter code.
    void selectStoredLanguage(const std::string& current);
    bool FormKeyDown(QKeyEvent* event);
    void askPassword();
    void hideIdentification();
    void hoverOver(QObject* watched);
    void linkReleased(QObject* link);
    cShadowButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& place);

    cDevDaemonAccess* devDaemon;
    sLanguageServices services;
    cKeyPreview* keyPreview;
    QWidget* panUnused;
    std::vector<cShadowButton*> shadowButtons;   // component order
    std::vector<sLanguage> languages;
    int dotCount = 0;
    int loadPercent = 0;
};

extern TMainForm* MainForm;

}  // namespace fulmora
