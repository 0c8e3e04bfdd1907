#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QWidget>

#include "gui/display/Gui_capture_format.h"
#include "gui/display/Gui_display_capture.h"
#include "gui/display/Gui_display_refresh.h"
#include "gui/kit/Gui_calib_factors.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_main_calls.h"

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;

namespace fulmora {

class cAngularMeter;
class cDemoButton;
class cDevKL790s;
class cKeyPreview;
class cLambdaChart;
class cLedRaster;
class cLineMeter;
class cPhaseGauge;
class cShadowButton;
class cShapeWidget;

// The program-wide phase number that every capture and grapher line carries: the space bar on the
// live display raises it, and the capture and the drive calibration set it back to 0. UI thread
// only.
extern int gPhaseNumber;

// The live display (F4): meters, value boxes, the fuel switch console and the lambda chart for the
// controller's live values, the controller link's band and the petrol-ECU link's box with the fuel
// trims. It is made hidden at start-up, before any worker exists, and lives until the program
// ends; closing it only hides it. It hears the device daemon, the live-data daemon and the OBD
// worker whether shown or not (fifth listener of each).
//
// The constructor builds the controls and uses nothing program-wide; FormCreate (start-up's
// creation step) translates, rescales and puts the read-outs at rest. Operations read the shared
// tree (gDevice), the capability object (gCapabilities) and the petrol-ECU values (gPetEcu) under
// their locks, skipping what is not there. Several of the controls lie on containers that are never
// shown; operations still write them and their buttons' handlers stay callable. UI thread only.
class TDisplayForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TDisplayForm(QWidget* parent = nullptr);
    ~TDisplayForm() override;

    void FormCreate();
    // Whether the live-data daemon reports the controller's configuration read; a tick is handled
    // only while it answers true (never without a query).
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    // The running calibrations' factors for the shown gas injection time.
    void setCalibFactorQuery(sCalibFactorQuery query) { calibFactors = std::move(query); }

    // What a capture start asks of the world; tests replace them. `chooseFile` answers the path the
    // user chose for the proposed name, empty when cancelled; `settingsImage` throws
    // std::runtime_error with a translated text when the image cannot be made.
    struct sCaptureHooks {
        std::function<QString(const QString& proposal)> chooseFile;
        std::function<QDateTime()> now;
        std::function<std::vector<std::uint8_t>()> settingsImage;
    };
    void setCaptureHooks(sCaptureHooks hooks) { captureHooks = std::move(hooks); }
    bool isCapturing() const { return captureStream.isOpen(); }
    bool isFeeding() const { return grapherStream.isOpen(); }

    // Fits zones, regions, the lambda range, the emulation controls and what is shown to the
    // controller's configuration and capabilities; runs at every show, after a configuration read
    // and after the debug panel wrote the emulation byte.
    virtual void updateForm();
    virtual void btnCaptureClick(QObject* sender);
    virtual void btnStopClick(QObject* sender);

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;
    void onObdMessage(int code, std::intptr_t value) override;

    // Every live read-out back at rest; the band silver.
    void resetDisplay();
    // The band blue: the controller answered its identification.
    void markIdentified();
    void ConsoleBtnClick(QObject* sender);
    // Toggles the sensor-emulation bits named by the sender's Tag.
    void RawGasPressLLClick(QObject* sender);
    void ExitBtnClick();
    void ConfigBtnClick();
    void CalibBtnClick();
    void DataExBtnClick();
    void DiagBtnClick();
    // The emulation check and the media navigator have no action of their own.
    void btnCheckEmulClick() {}
    void VrNavigator1ButtonClick(QObject*) {}
    // Opens the grapher feed and starts the grapher on it, or closes the feed while it is open.
    void GrapherBtnClick(QObject* sender);

    bool isShown() const { return shown; }

    // The controls the operations use, under their design names.
    cShapeWidget* PreviewSH;
    cShapeWidget* Preview2SH;
    cShapeWidget* ObdSH;
    cShapeWidget* PetInjSH;
    cShapeWidget* GasInjSH;
    cShapeWidget* StatsSH;
    cShapeWidget* ConsGasLevSH[6];
    cShapeWidget* ConsGasLedSH;
    cShapeWidget* ConsPetLedSH;
    cShapeWidget* Shape1;
    cShapeWidget* Shape2;
    cShapeWidget* Shape7;
    cShapeWidget* Shape14;
    cAngularMeter* angmPress;
    cAngularMeter* RpmAM;
    cAngularMeter* angmReducerTemp;
    cLineMeter* RailTempLM;
    cLineMeter* TpsLM;
    cLineMeter* PressLM;
    cLineMeter* ReducerTempLM;
    cLambdaChart* LambdaCH;
    cDemoButton* ConsoleBtn;
    cLedRaster* Fstatus1VrR;
    cLedRaster* Fstatus2VrR;
    cLedRaster* status1VrR;
    cLedRaster* status2VrR;
    cPhaseGauge* EZFasePBar;
    QSlider* TempoVrTB;
    QSlider* VrTrackBar2;
    QLabel* RpmLL;
    QLabel* TpsLL;
    QLabel* PetInjLL;
    QLabel* GasInjLL;
    QLabel* PressLL;
    QLabel* LambdaLL;
    QLabel* Lambda2LL;
    QLabel* EcuTempLL;
    QLabel* AccuLL;
    QLabel* RailTempLL;
    QLabel* ReducerTempLL;
    QLabel* ShTermTrimLL;
    QLabel* LnTermTrimLL;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label9;
    QLabel* MapLL;
    QLabel* RedPressLL;
    QLabel* RawRpmLL;
    QLabel* RawRpmSyncLL;
    QLabel* RawGasPressLL;
    QLabel* RawRailTempLL;
    QLabel* labRawGasPress;
    QLabel* labRawRailTemp;
    QLabel* LabelTgas;
    QLabel* LabelTPS;
    QLabel* LabelLambda1;
    QLabel* LabelLambda2;
    QLabel* HelpDescLL;
    QLabel* PhaseLL;
    QLabel* DurationLL;
    QLabel* status1LL;
    QLabel* status2LL;
    QPushButton* btnRawGasPressLL;
    QPushButton* btnRawRailTempLL;
    cShadowButton* btnPrev;
    cShadowButton* ExitBtn;
    cShadowButton* btnNext;
    cShadowButton* GrapherBtn;
    // Never on the screen (the hidden panel panUnused, or hidden themselves); their clicks still
    // reach their handlers.
    cShadowButton* ConfigBtn;
    cShadowButton* CalibBtn;
    cShadowButton* DataExBtn;
    cShadowButton* DiagBtn;
    cShadowButton* btnCapture;
    cShadowButton* btnStop;
    QPushButton* btnCheckEmul;
    QWidget* VrNavigator1;

protected:
    // The live refresh of every accepted tick: one snapshot of the tree; the capture writer, the
    // status lamps and the lambdas on every tick, the other read-outs only while shown.
    virtual void refreshLive();
    // The capture and grapher lines of a tick, from its snapshot; gLambda1 is set, not yet pinned.
    virtual void writeLogLines(const cDevKL790s& snapshot);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The capture log; F7 starts a capture while it is closed and stops one while it is open.
    cCaptureLog captureStream;
    // The grapher feed: a line on every accepted tick while open. The grapher reads the file by its
    // path, so the feed is kept like a log: header complete before anyone sees it, lines flushed.
    cCaptureLog grapherStream;

private:
    void buildLayout();
    void buildHeader();
    void buildMeters();
    void buildBand();
    void buildConsole(QWidget* panel);
    void buildHiddenContainers();
    void buildStatusGroup();
    void buildUnusedPanel();
    void buildUnusedCapture(QWidget* panUnused);
    void buildNavigator(QWidget* panUnused);
    void buildPidsPanel();
    void buildHiddenSingles();
    void connectHiddenControls();
    void setRestColours();
    void showNoObdLink();
    void showTrim(QLabel* label, bool isShortTerm);
    void colourRawLabel(QLabel* label, std::uint8_t emulation, std::uint8_t bit);
    void showEmulationCaptions(std::uint8_t emulation);

    void setUpMeters(const cDevKL790s& snapshot);
    void setUpPressure(const cDevKL790s& snapshot);
    void setUpEmulation(const cDevKL790s& snapshot);
    void setUpVisibility(const cDevKL790s& snapshot);

    void showStatus(const cDevKL790s& snapshot);
    void showLambdas(bool isLambda1Valid, bool isLambda2Valid);
    void showEngine(const cDevKL790s& snapshot);
    void showGasPressure(const cDevKL790s& snapshot);
    void showConsole(const cDevKL790s& snapshot);
    void showTemperatures(const cDevKL790s& snapshot);
    bool FormKeyDown(QKeyEvent* event);
    // Esc and F2 to F6: the window closes before the main window shows the next screen.
    void closeAndShow(mainwindow::eScreen screen);

    // The capture states.
    static constexpr int csLogging = 1;
    static constexpr int csIdle = 2;

    void startCapture();
    // The capture and the feed count time and phase from here; whichever starts second goes on.
    void startTimeBase();
    void writeCaptureLine(std::uint32_t tick, const sCaptureRecord& record);
    void writeFeedLine(const sCaptureRecord& record);
    void showGrapherButton();
    std::string feedHeader() const;
    void closeFeed();
    QString proposedCaptureName() const;
    std::optional<std::string> captureHeader(QString& error);
    void showCaptureLabels(int phase, const QString& elapsed);
    void setCaptureColours(std::uint32_t mainColour, std::uint32_t displayColour);
    sCaptureInputs captureInputs(std::uint32_t tick) const;
    // Shows `text` once the tick that met the failure has ended.
    void reportLater(const QString& text);

    std::function<bool()> visActive;
    sCalibFactorQuery calibFactors;
    sCaptureHooks captureHooks;
    int captureState = csIdle;
    std::uint32_t logIntervalMs = 100;
    std::uint32_t lastLineTick = 0;
    std::uint32_t startTick = 0;
    QDateTime startTime;
    // The refresh's memory between ticks; the one window lives as long as the program.
    cRpmHistory rpmHistory;
    cGasLedBlink gasLedBlink;
    cKeyPreview* keyPreview;
    bool shown = false;
};

extern TDisplayForm* DisplayForm;

}  // namespace fulmora
