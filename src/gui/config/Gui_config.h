#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "gui/config/Gui_config_preview.h"
#include "gui/kit/Gui_calib_factors.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_main_calls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace fulmora {

class cAngularMeter;
class cConfigLinks;
class cDevKL790s;
class cKeyPreview;
class cLineMeter;
class cLinkFactory;
class cMouseUpCheckBox;
class cShadowButton;
class cShapeWidget;
class cTimer;
struct sConfigView;

// The full-screen configuration window: connection ports, fuel, engine, injector rail, lambda
// probe, reducer, rpm signal, gas level sensor and buzzer. Start-up makes it hidden and last of
// all windows; its FormCreate starts the first controller connection and the OBD adapter through
// cConfigLinks, and while hidden it still restarts connections on the device daemon's messages
// and paints its OBD lamp.
//
// Each show refreshes every control from one copy of the tree (updateForm, whose rules are
// computeConfigView's) and then sets `shown`, which the setting handlers test so a refresh does
// not store back what it has just shown. Controls the designs keep off screen lie on the hidden
// panel panUnused: they are still filled and their keys (F9 to F11) test the controls' own flags.
//
// User-interface thread only. Lists run their handlers on `activated` (user only), check boxes
// and spin edits on `toggled` / `textChanged` (from code too), as the designs expect.
class TConfigForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TConfigForm(QWidget* parent = nullptr);
    ~TConfigForm() override;

    // Where controller connections get their ports and daemons; the real system when unset.
    // Set before FormCreate.
    void setLinkFactory(cLinkFactory* factory) { linkFactory = factory; }
    // Whether the live-data daemon has read the controller's configuration; the preview runs
    // only then. Unset answers false.
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    // The running calibration's factors, which the preview's gas injection time gets; unset
    // queries answer 1, as with no procedure.
    void setCalibFactorQuery(sCalibFactorQuery query) { calibFactors = std::move(query); }

    void FormCreate();
    void FormShow();
    void FormClose();
    // Key preview: true when the key is consumed.
    bool FormKeyDown(QKeyEvent* event);

    // The connection and the OBD adapter start (kept in cConfigLinks).
    virtual void EcuIFaceCBChange(QObject* sender);
    virtual void ObdIFaceCBChange(QObject* sender);
    virtual void EcuIFaceCBDropDown();
    virtual void ObdIFaceCBDropDown();
    // The refresh of every control from the tree; returns at once without a tree or capabilities.
    virtual void updateForm();
    virtual std::string obdPortName() const;

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;
    void onObdMessage(int code, std::intptr_t value) override;

    void EngineBtnClick();
    void InjSysBtnClick();
    void ControllerBtnClick();
    void CalibBtnClick();
    void DisplayBtnClick();
    void DataExBtnClick();
    void DiagnBtnClick();
    void ExitCtrlBtnClick();

    void clearPreview();
    void highlightPreview();
    // The live preview of one live-data tick; nothing while the window is not shown.
    virtual void refreshPreview();
    // The gas-level console's button (and Ctrl+F12): the fuel-switch request from firmware 10600
    // on, the next fuel state on older firmware.
    virtual void ConsoleBtnClick(QObject* sender);

    // The setting handlers (Gui_config_settings.cpp). Each reads its control, stores the value
    // into the shared tree under its lock and leaves the transfer to the device daemon; a typed
    // number is converted before the lock, and a refusal is shown in the error box once the
    // handler has returned, with nothing stored. The ones the refresh and the keys reach are
    // virtual so window tests can record them.
    //
    // Applies the selected rail with a nozzle from the tree (a sender) or from InjRevCB (no sender;
    // with no selection there, or the list hidden, the tree's nozzle too): rail code, nozzle, zeroed
    // tau and the 41-point characteristic, for some rails the emulation bit after a blocking 1000 ms
    // pause, and with a sender while shown the rail's picture in FormInjector. Public: the fuel
    // change, the refresh, the idle calibration and the settings-file reader call it.
    virtual void RailTypeCBChange(QObject* sender);
    void InjRevCBChange();
    virtual void TurbochargedCKClick();
    virtual void InvertedPolarityCKClick();
    // A threshold spin edit (Tag 0 to 4) while shown; values outside 0..255 are ignored.
    virtual void seLed0Change(QObject* sender);
    virtual void TpsClosedBtnClick();
    virtual void TpsOpenBtnClick();
    void LambdaTypeCBChange();
    void RpmSignalTypeCBChange();
    void CylCountCBChange();
    void CoilCountCBChange();
    void InjTypeCBChange();
    void DisplacementEDExit();
    // The key filter of DisplacementED, PwmED and MaxCurrentTimeED: true when the key is discarded.
    bool DisplacementEDKeyDown(QLineEdit* edit, QKeyEvent* event);
    void TpsTypeCBChange();
    void RailTempSensorTypeCBChange();
    void ReducerTempSensorTypeCBChange();
    void ReducerPressCBChange();
    void PressSensorTypeCBChange();
    void PressSensorConnCBChange();
    void GasLevelSensorTypeCBChange();
    void DisableFilterBtnClick();
    void FuelTypeCBChange();
    void FuelTankCBChange();
    void LitersCBChange();
    // controller.buzzer: `bit` 7 is the master switch (BuzzerEnabledCK), 0 to 5 BuzzerEventCK.
    void BuzzerCKMouseUp(int bit);
    void BuzzerLLMouseUp(int bit, Qt::MouseButton button);
    void cbLeadInjectionPhaseChange();
    void Button1Click();
    void Button2Click();

    bool isShown() const { return shown; }
    const sPreviewState& previewState() const { return preview; }
    const std::vector<int>& railCodeList() const { return railCodes; }
    // The OBD adapter start's port choice (0 no adapter, 1 automatic); creation sets it to the
    // OBD type's item index, -1 when the stored type is none of the list's.
    int obdPortChoice() const;

    // Used by the main window and the options page.
    QComboBox* EcuIFaceCB;
    QComboBox* BaudrateCB;
    QComboBox* ObdTypeCB;
    QComboBox* ObdIFaceCB;
    QComboBox* ObdModeCB;
    QLabel* ObdModeLL;
    QComboBox* ObdLogCB;
    QLabel* ObdLogLL;
    cTimer* ReconnectTM;

    // The strip at the top.
    cShapeWidget* Shape1;
    QLabel* VrLabel1;
    cShadowButton* ConfigBtn;
    cShadowButton* btnPrev;
    cShadowButton* ExitCtrlBtn;
    cShadowButton* btnNext;

    // The visible groups.
    QGroupBox* GroupBox10;
    QGroupBox* GroupBox9;
    QComboBox* FuelTypeCB;
    QGroupBox* GroupBox4;
    QLineEdit* DisplacementED;
    QCheckBox* TurbochargedCK;
    QCheckBox* InvertedPolarityCK;
    QComboBox* InjTypeCB;
    QLabel* InjTypeDescLL;
    QGroupBox* GroupBox8;
    QComboBox* RailTypeCB;
    QComboBox* InjRevCB;
    QLabel* Label13;
    QComboBox* RailTempSensorTypeCB;
    QLabel* lbLeadInjectionPhase;
    QComboBox* cbLeadInjectionPhase;
    QGroupBox* GroupBox3;
    QComboBox* LambdaTypeCB;
    QGroupBox* GroupBox7;
    QComboBox* ReducerTempSensorTypeCB;
    QComboBox* PressSensorTypeCB;
    QLabel* PressSensorDescLL;
    QComboBox* PressSensorConnCB;
    QLineEdit* ReducerTempED;
    QWidget* panTemp;
    QGroupBox* GroupBox2;
    QComboBox* RpmSignalTypeCB;
    QComboBox* CylCountCB;
    QComboBox* CoilCountCB;
    cAngularMeter* RpmAM;
    QGroupBox* GroupBox6;
    QComboBox* GasLevelSensorTypeCB;
    QPushButton* DisableFilterBtn;
    QLabel* DisableFilterDescLL;
    QLabel* labRawGasLevel;
    std::array<QSpinBox*, 5> seLed;
    QWidget* Panel2;
    std::array<cShapeWidget*, 6> ConsGasLevSH;
    cShapeWidget* ConsGasLedSH;
    cShapeWidget* ConsPetLedSH;
    QPushButton* ConsoleBtn;
    QGroupBox* GroupBox5;
    cMouseUpCheckBox* BuzzerEnabledCK;
    QWidget* BuzzerEventsGB;
    // Bits 0 to 5 of controller.buzzer: gas level low, to petrol, to wait, to gas, error, switch.
    std::array<cMouseUpCheckBox*, 6> BuzzerEventCK;

    // The hidden panel and what lies on it.
    QWidget* panUnused;
    cShadowButton* EngineBtn;
    cShadowButton* InjSysBtn;
    cShadowButton* ControllerBtn;
    QStackedWidget* ConfigPC;
    cShadowButton* CalibBtn;
    cShadowButton* DisplayBtn;
    cShadowButton* DataExBtn;
    cShadowButton* DiagnBtn;
    QLabel* HelpDescLL;
    cShapeWidget* PreviewSH;
    QLabel* PreviewRpmLL;
    QLabel* PreviewPetInjLL;
    QLabel* PreviewGasInjLL;
    QLabel* PreviewPressLL;
    QLabel* PreviewLambdaLL;
    QLabel* PreviewLambda2LL;
    cShapeWidget* PreviewPetInjSH;
    cShapeWidget* PreviewGasInjSH;
    cShapeWidget* Shape2;
    QLabel* Label1;
    cShapeWidget* Shape14;
    QLabel* Label4;
    QLabel* ShTermTrimLL;
    QLabel* LnTermTrimLL;
    cShapeWidget* ObdSH;
    QGroupBox* GroupBox1;
    QComboBox* TpsTypeCB;
    cShadowButton* TpsClosedBtn;
    cShadowButton* TpsOpenBtn;
    cLineMeter* TpsLM;
    QLabel* TpsMinLL;
    QLabel* TpsMaxLL;
    QGroupBox* CanGB;
    QLabel* Label17;
    QComboBox* LitersCB;
    QLabel* Label20;
    QComboBox* FuelTankCB;
    cShapeWidget* FuelTankNotSetSH;
    QComboBox* ReducerPressCB;
    QLabel* ReducerPressDescLL;
    QComboBox* NozzleDiamCB;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void buildLayout();
    void buildTopStrip();
    void buildConnectionAndEngine();
    void buildInjectorAndLambda();
    void buildReducerAndRpm();
    void buildGasLevel();
    void buildBuzzer();
    void buildHiddenPanel();
    void buildPreview();
    void buildHiddenSettings();
    void connectHandlers();
    void connectSettingHandlers();
    QCheckBox* buzzerBox(int bit) const;
    void showRailPicture(const char* pictureName);
    void makeLinks();
    void readPortChoices();

    void applyLists(const sConfigView& view);
    void applySelections(const sConfigView& view);
    void applyRailAndEngine(const sConfigView& view);
    void applySecondGates(const sConfigView& view);
    void showLedThresholds();
    void selectPage(int page);
    void leaveFor(mainwindow::eScreen screen);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    bool shown = false;
    std::vector<int> railCodes;
    std::unique_ptr<cConfigLinks> links;
    cLinkFactory* linkFactory = nullptr;
    std::function<bool()> visActive;
    sCalibFactorQuery calibFactors;
    sPreviewState preview;
    cKeyPreview* keyPreview = nullptr;
};

extern TConfigForm* ConfigForm;

}  // namespace fulmora
