#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "gui/diagnostics/Gui_diag_recorder.h"
#include "gui/diagnostics/Gui_diag_tests.h"
#include "gui/diagnostics/Gui_ecu_errors.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_main_calls.h"
#include "obd/Obd_daemon.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QCheckBox;
class QTabWidget;
class QTableWidget;

namespace fulmora {

class cKeyPreview;
class cMouseUpCheckBox;
class cShadowButton;
class cShapeWidget;
class cTimer;
struct sDiagLayout;

// Which half of the diagnostics window's sliding panel is in view: the element tests (true) or the
// error codes. It outlives closing the window, which opens again on the same half. UI thread only.
extern bool gElementsHalfShown;

// The diagnostics window (F6): element tests of the controller's outputs and gas injectors, the
// injector enable masks the window sends while shown, the live preview strip, and a sliding panel
// whose second half holds the controller's error codes and the car's trouble codes. It is made
// hidden at start-up, before any worker exists, and lives until the program ends; closing it only
// hides it. It hears the device daemon, the live-data daemon and the OBD worker whether shown or
// not, and its test and recorder timers tick for the whole run; every handler and tick does nothing
// while there is no shared tree.
//
// The constructor builds the controls and uses nothing program-wide; FormCreate (start-up's
// creation step) translates, rescales and places the injector-stack marks. Operations take the
// shared tree's lock themselves and never hold it across a dialog. UI thread only.
//
// Several members are also known by a second name; the pairs, for a reader who meets either:
//   shown (isShown), gElementsHalfShown (testsHalfShown), testId (selectedTest),
//   blinkControl (blinkImage), curFuel (fuelState), curRpm (engineRpm),
//   runRpmThreshold (rpmThreshold), InjLevelSH (injStackDots), InjIM (injectorImages),
//   CycleSH (cycleShapes), CoeffCB/CoeffLinkCK (coeffCombos/coeffLinks),
//   PetInjLL/GasInjLL (petInjLabels/gasInjLabels). The engine state and the injector masks are kept
//   by injectorControl(), the selected test by the element tests' logic.
class TDiagForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TDiagForm(QWidget* parent = nullptr);
    ~TDiagForm() override;

    void FormCreate();
    // Whether the live-data daemon reports the controller's configuration read; a tick refreshes
    // the preview only while it answers true (never without a query).
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    // The yes/no question of terminal mode; the shared confirmation dialog when unset.
    void setAsk(std::function<bool(const QString&)> question) { ask = std::move(question); }

    // Fits the window to the connected controller; runs at every show and configuration read.
    virtual void updateForm();
    // Whether the user put the controller into terminal mode here; no connection starts then.
    virtual bool isTerminalMode() const { return terminalMode; }

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;

    void resetPreview();
    void enableRecorderControls();

    // The slide between the halves (ErrorCodesBtn, btnScroll, F7, F8); a slide asked for while
    // one runs is ignored.
    void ErrorCodesBtnClick();
    // The captions of btnScroll and ErrorCodesBtn for the half in view; a language change keeps
    // them with that half.
    void showHalfCaptions();

    void selectTest(int id);
    // The lambda test's handler; no control of the window is bound to it.
    void LambdaIMClick();
    // The elements-test page's show and hide switch the injector capture on and off; the page lies
    // on the never-shown panel, so neither runs while that panel stays hidden.
    void DiagTSShow();
    void DiagTSHide();
    void TestTMTimer();
    void AnimTMTimer();
    void Lpg1BtnClick(QObject* sender);
    void Pet1BtnClick(QObject* sender);
    void ConsoleBtnClick();
    void InjCtrlTMTimer();
    void CaptInjTMTimer();
    void ResetEcuBtnClick();
    void TerminalBtnClick();
    void Coeff1CBChange(QObject* sender);
    void CoeffLink1CKMouseUp(QObject* sender);
    void ExitDiagBtnClick();
    void DataExBtnClick();

    bool isShown() const { return shown; }
    int testId() const { return elementTests.testId(); }
    const cDiagInjectorControl& injectorControl() const { return injectors; }
    QWidget* blinkControl = nullptr;

    // The 40 stack dots from the tree's samples; the dots of a hidden injector stay hidden.
    // Virtual: the notification tests record the call.
    virtual void showInjectorStack();
    // The four supply extremes; an element the controller's version lacks shows "--".
    virtual void showStatistics();

    // ---- the event recorder (its machine is cDiagRecorder) ----
    void RegTMTimer();
    void RegGetDataBtnClick();
    void RegSaveBtnClick();
    // The event file's name chosen by the user (empty: cancelled), proposed the given one; the
    // window's save dialog SaveRegDlg when unset.
    void setRegSaveDialog(std::function<QString(const QString&)> dialog) { regSaveDialog = std::move(dialog); }
    // Starts the converter; a detached process when unset.
    void setConverterLauncher(tProgramLauncher launcher) { converterLauncher = std::move(launcher); }
    // The name the event file is written under: the save dialog's file name.
    const QString& eventFileName() const { return regFileName; }

    // ---- the error half: the controller's error list and the car's trouble codes ----
    // The report's file name chosen by the user (empty: cancelled), proposed the last one chosen;
    // the window's save dialog SaveDlg when unset.
    void setSaveDialog(std::function<QString(const QString&)> dialog) { saveDialog = std::move(dialog); }
    // A message to the user; the shared message dialog when unset.
    void setMessage(std::function<void(const QString&)> show) { message = std::move(show); }
    // Whether a controller is connected; the device daemon's readiness when unset.
    void setConnectedQuery(std::function<bool()> query) { isConnected = std::move(query); }
    void onObdMessage(int code, std::intptr_t value) override;
    QString ecuErrorText(int code) const;
    const cEcuErrorTexts::tTable& errorTexts() const { return ecuErrorTexts.table(); }
    // Virtual: the window's tests of the slide and notifications record these calls.
    virtual void requestEcuErrors();
    virtual void showEcuErrors();
    void GetErrorCodesBtnClick();
    void EraseErrorCodesBtnClick();
    void ErrorCodesTSShow() {}
    void SaveEcuErrorsBtnClick();
    void DtcListSGClick();
    virtual void RefreshDtcBtnClick();
    void EraseDtcBtnClick();
    void Panel2Resize() {}
    void ObdTSShow() {}
    void SaveObdErrorsBtnClick();
    std::vector<cObdDaemon::sDtc> dtcList;
    QPushButton* GetErrorCodesBtn;
    QPushButton* EraseErrorCodesBtn;
    QPushButton* SaveEcuErrorsBtn;
    QPushButton* SaveObdErrorsBtn;

    // The controls the operations use, under their design names.
    QWidget* Panel1;
    QWidget* panButton;
    QWidget* panUnused;
    QWidget* Panel13;
    cShapeWidget* PreviewSH;
    cShapeWidget* PreviewPetInjSH;
    cShapeWidget* PreviewGasInjSH;
    cShapeWidget* ObdSH;
    QLabel* PreviewRpmLL;
    QLabel* PreviewPetInjLL;
    QLabel* PreviewGasInjLL;
    QLabel* PreviewPressLL;
    QLabel* PreviewLambdaLL;
    QLabel* PreviewLambda2LL;
    QLabel* ShTermTrimLL;
    QLabel* LnTermTrimLL;
    QLabel* HelpDescLL;
    cShadowButton* btnPrev;
    cShadowButton* ExitDiagBtn;
    cShadowButton* btnScroll;
    cShadowButton* ErrorCodesBtn;
    cShadowButton* StopTestBtn;
    cShadowButton* ResetEcuBtn;
    cShadowButton* TerminalBtn;
    QPushButton* ConsoleBtn;
    std::array<QPushButton*, 8> LpgBtn;
    std::array<QPushButton*, 8> PetBtn;
    std::array<QLabel*, 8> InjIM;
    std::array<QLabel*, 8> BInjIM;
    std::array<std::array<cShapeWidget*, 5>, 8> InjLevelSH;
    std::array<cShapeWidget*, 8> CycleSH;
    std::array<QLabel*, 8> PetInjLL;
    std::array<QLabel*, 8> GasInjLL;
    std::array<QComboBox*, 8> CoeffCB;
    std::array<cMouseUpCheckBox*, 8> CoeffLinkCK;
    QLabel* ValveIM;
    QLabel* BValveIM;
    QLabel* ConsoleIM;
    QLabel* BConsoleIM;
    QLabel* Vcc12IM;
    QLabel* BVcc12IM;
    QLabel* Vcc5IM;
    QLabel* BVcc5IM;
    QLabel* Rail1IM;
    QLabel* Rail2IM;
    std::array<cShapeWidget*, 6> ConsGasLevSH;
    cShapeWidget* ConsGasLedSH;
    cShapeWidget* ConsPetLedSH;
    QLabel* Out5VLL;
    QLabel* EcuTempLL;
    QLabel* StartupCntLL;
    QLabel* UptimeLL;
    QLineEdit* AccuED;
    QLabel* BIgnIM;
    QLineEdit* RailTemp1ED;
    QLineEdit* RailTemp2ED;
    QLineEdit* ReducerTempED;
    cShapeWidget* PetRailSH;
    cShapeWidget* InjBgndSH;
    cShapeWidget* GasInjTestSH;
    cShapeWidget* GasInjBgndSH;
    cShapeWidget* GasInjCorrectionSH;
    cShapeWidget* PetInjBgndSH;
    QLabel* Label13;
    QGroupBox* StatsGB;
    QFrame* StatsSplit;
    QLabel* BatteryVoltageMinLL;
    QLabel* BatteryVoltageMaxLL;
    QLabel* EcuTempMinLL;
    QLabel* EcuTempMaxLL;
    QGroupBox* GroupBox9;
    QGroupBox* gbObd;
    QLabel* EcuErrorsLL;
    QLabel* ObdStatusLL;
    QTableWidget* EcuErrorsSG;
    QTableWidget* DtcListSG;
    QTableWidget* FrameSG;
    QScrollArea* DescSB;  // on panUnused: a code's several descriptions
    QLabel* DescCMLL;
    QLabel* DescLL;
    QPushButton* RefreshDtcBtn;
    QPushButton* EraseDtcBtn;
    QPushButton* ObdBtn;
    QTabWidget* DiagPC;
    QWidget* DiagTS;
    QWidget* ObdTS;
    QGroupBox* RegGB;
    QPushButton* RegGetDataBtn;
    QPushButton* RegSaveBtn;
    QLineEdit* RegMaskED;
    QProgressBar* RegProgressCG;
    QCheckBox* RegAutoGetCB;
    QCheckBox* RegAutoSaveCB;
    QCheckBox* RegConvertCB;

    cTimer* TestTM;
    cTimer* AnimTM;
    cTimer* InjCtrlTM;
    cTimer* CaptInjTM;
    cTimer* GetInjTM;
    cTimer* RegTM;

    // The injector-stack band's place after rescaling, the origin and scale of the stack marks.
    float injBgndHeight = 0;
    float injBgndTop = 0;

protected:
    // The preview's refresh on an accepted live-data tick, only while shown. Virtual: the
    // notification tests count the calls.
    virtual void refreshPreview();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildHeader();
    void buildPreview();
    void buildConsole();
    void buildGasRows(QWidget* half);
    void buildInjectors(QWidget* half);
    void buildStack(QWidget* half);
    void buildControllerBox(QWidget* half);
    void buildOutputTests(QWidget* half);
    void buildErrorHalf(QWidget* half);
    void buildDecorations(QWidget* half);
    void buildUnused();
    void buildUnusedDecorations();
    void buildTimers();
    void connectHandlers();
    void placeStackMarks();
    void applyLayout(const sDiagLayout& layout);

    void FormShow();
    void FormClose();
    bool FormKeyDown(QKeyEvent* event);
    void markTestImage(QWidget* twin, int twinTestId);
    void paintMaskCaptions();
    void onElementRead(std::intptr_t value);
    // Esc and F2 to F6: the window closes before the main window shows the next screen.
    void closeAndShow(mainwindow::eScreen screen);

    // The error half's own (Gui_diag_errors.cpp).
    void setUpErrorHalf();
    void showDtcs(std::intptr_t result);
    void saveReport(const std::string& bytes);
    void inform(const QString& text);
    // The window's save dialog of that object name; the chosen file, empty when cancelled.
    QString askFileName(const char* dialogName, const QString& filter, const QString& proposed);
    cEcuErrorTexts ecuErrorTexts;
    std::function<QString(const QString&)> saveDialog;
    std::function<void(const QString&)> message;
    std::function<bool()> isConnected;
    QString reportName = QStringLiteral("Errors.txt");

    // The recorder's own (Gui_diag_live.cpp).
    void onRecorderRead(std::intptr_t value);
    void writeEventFile();
    cDiagRecorder recorder;
    QString regFileName = QString::fromLatin1(kDefaultEventFileName);
    std::function<QString(const QString&)> regSaveDialog;
    tProgramLauncher converterLauncher;

    std::function<bool()> visActive;
    std::function<bool(const QString&)> ask;
    cKeyPreview* keyPreview;
    cDiagElementTests elementTests;
    cDiagInjectorControl injectors;
    bool shown = false;
    bool terminalMode = false;
    bool sliding = false;
};

extern TDiagForm* DiagForm;

}  // namespace fulmora
