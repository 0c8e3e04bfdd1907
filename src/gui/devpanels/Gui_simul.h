#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

#include "gui/kit/Gui_listener.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fulmora {

class cDevKL790s;
class cKeyPreview;
class cMouseUpCheckBox;
class cScrollBar;

// The bench-simulator panel's writes on a tree, without widgets. Each takes the tree's lock and
// ends with unlockAndSignal.

// A mode flag of simul.mode1..3 set or cleared, the other seven kept, and the byte marked for
// writing whether or not it changed.
void storeModeFlag(cDevKL790s& device, int modeByte, std::uint8_t mask, bool isSet);

// The developers' full-screen panel for the simulator built into the controller: test type,
// simulated engine speed and injection time, number of cycles, the 5 V output's on and off times,
// three mode bytes, cylinder and coil counts; Start, Stop, and storing the controller's settings
// with no password. No control of the shipped windows shows it, and it is registered with no
// worker, so its notification handler is reached only by a caller that registers it. UI thread
// only.
//
// Its scroll bars run their change handlers whenever their position changes, also when code
// sets it (the fill on show, a read-back), so a value clamped into a bar's range goes back to the
// tree. Esc and the exit button hide it; a close request of the window system (Alt+F4) is ignored.
// It works on the tree given to it; nothing touches a tree while none is given.
class TSimulForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TSimulForm(cDevKL790s* device = nullptr, QWidget* parent = nullptr);
    ~TSimulForm() override;

    void setDevice(cDevKL790s* device) { this->device = device; }

    // ddIdentified refills the panel; ddRead of the live values asks for the simulated speed (and
    // injection time) while the knob or rpm-wave mode is on; ddRead of those two sets their bars.
    void onDeviceMessage(int code, std::intptr_t value) override;

    // The fill on show: every setting control from one snapshot of the tree.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildParameters();
    void buildStatusAndEdits();
    void buildModes();
    void buildButtons();
    void connectHandlers();
    bool formKeyDown(QKeyEvent* event);
    void hidePanel();

    void SB_RPMChange();
    void SB_InjTimeChange();
    void SB_CycleSetChange();
    void SB_TestTimeChange();
    void SB_CycleSetKeyDown(int key);
    void OnTimeSBChange(bool isOffTime);
    void RB_CyclesSetClick();
    void RB_TestTimeClick();
    void Button_StartClick();
    void Button_StopClick();
    void Button_StroreClick();
    void CB_TestTypeChange(int index);
    void CB_Cyl_NoChange();
    void CoilCntCBChange(int index);
    void modeMouseUp(int modeByte, int bit);
    bool PwmEDKeyDown(QKeyEvent* event);
    void setInjTimeLabel(int microseconds);

    cDevKL790s* device;
    cKeyPreview* keyPreview;

    QLabel* HelpDescLL;
    QPushButton* ExitBtn;
    QComboBox* CB_TestType;
    QComboBox* CB_Cyl_No;
    QComboBox* CoilCntCB;
    cScrollBar* SB_RPM;
    QLabel* Label_RPM;
    cScrollBar* SB_InjTime;
    QLabel* Label_InjTime;
    cScrollBar* OnTimeSB;
    QLabel* OnTimeLL;
    cScrollBar* OffTimeSB;
    QLabel* OffTimeLL;
    QRadioButton* RB_CyclesSet;
    cScrollBar* SB_CycleSet;
    QLabel* Label_CycleSet;
    QRadioButton* RB_TestTime;
    cScrollBar* SB_TestTime;
    QLabel* Label_TimeSet;
    QLineEdit* PwmED;
    QLineEdit* MaxCurrentTimeED;
    std::array<std::array<cMouseUpCheckBox*, 8>, 3> modeBoxes{};   // [mode byte][bit]
    QPushButton* Button_Stop;
    QPushButton* Button_Start;
    QPushButton* Button_Strore;
};

extern TSimulForm* SimulForm;

}  // namespace fulmora
