#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "gui/kit/Gui_listener.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

namespace fulmora {

class cDevKL790s;
class cKeyPreview;
class cTimer;

// The debug panel's logic on a tree, without widgets. Each call on the shared tree takes its lock
// and ends with unlockAndSignal; debugReadBack reads a private snapshot without a lock.

// The 24 read-back values in label order: rdByte[0..3] and kGlobal unsigned, rdInt[0..3] as signed
// 16-bit numbers, rdLong[0..2] and the twelve 32-bit factors as signed 32-bit numbers.
constexpr int kDebugReadBackCount = 24;
std::array<std::int32_t, kDebugReadBackCount> debugReadBack(const cDevKL790s& snapshot);
// The refresh tick's read requests on the debug arrays and the algorithm's present factors.
void requestDebugValues(cDevKL790s& device);
// Item `index` of debug.wrByte / debug.wrInt, and the whole array marked for writing; false (and
// nothing changed) for an index outside the array.
bool storeDebugByte(cDevKL790s& device, std::size_t index, std::uint8_t value);
bool storeDebugWord(cDevKL790s& device, std::size_t index, std::uint16_t value);
// A flag column's byte into debug.wrBits / config.engine.sensorEmulation, marked for writing.
void storeDebugBits(cDevKL790s& device, std::uint8_t bits);
void storeSensorEmulation(cDevKL790s& device, std::uint8_t bits);

// One entry of the device daemon's description table: the caption and the $00BBGGRR colour of a
// debug value's description control.
struct sDebugDescription {
    std::string text;
    std::uint32_t color = 0;
};

// The developers' debug panel: the controller's raw debug values and the injection algorithm's
// factors, refreshed on the live-data tick while the panel is shown; writes of the debug bytes,
// words and two flag bytes; F12 sends the console-button command. No control of the shipped
// windows shows it. UI thread only.
//
// It works on the tree given to it (the shared tree; nothing happens while none is given) and asks
// the shell through hooks: whether the live-data daemon is active (gVisDaemon set and isActive()),
// the description table (without it 40 empty black entries, which is all
// that table ever holds) and the visualisation window's refresh after a change of the sensor-
// emulation flags (DisplayForm->updateForm()). Its window handle listens to all three workers.
class TDebugForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TDebugForm(cDevKL790s* device = nullptr, QWidget* parent = nullptr);
    ~TDebugForm() override;

    void setDevice(cDevKL790s* device) { this->device = device; }
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    void setDescriptionSource(std::function<sDebugDescription(int entry)> source) { descriptions = std::move(source); }
    void setDisplayRefresh(std::function<void()> refresh) { displayRefresh = std::move(refresh); }

    void onVisMessage(int code) override;

    // The fill on show: the refresh timer on, the write fields and flag buttons from one snapshot,
    // the description controls from the description table.
    void updateForm();
    // The read-back labels from one snapshot; nothing while the panel is not shown.
    void refreshValues();

    bool isShownFlag() const { return FIsShown; }
    cTimer* refreshTimer() const { return RefreshTM; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildReadBack();
    void buildFactors(QWidget* area);
    void buildWrites(QWidget* area);
    void buildFlags(QWidget* area);
    bool formKeyDown(QKeyEvent* event);
    void refreshTimerTick();
    void editExit(QLineEdit* edit);
    void flagClick(bool rightColumn);
    void reportLater(QLineEdit* edit, const QString& message);

    cDevKL790s* device;
    std::function<bool()> visActive;
    std::function<sDebugDescription(int)> descriptions;
    std::function<void()> displayRefresh;
    bool FIsShown = false;

    cTimer* RefreshTM;
    cKeyPreview* keyPreview;
    std::array<QLabel*, kDebugReadBackCount> valueLabels{};
    std::array<QWidget*, 39> describedControls{};
    std::array<QLineEdit*, 10> byteEdits{};
    std::array<QLineEdit*, 10> wordEdits{};
    std::array<QToolButton*, 8> leftButtons{};    // debug.wrBits, bit 0 first
    std::array<QToolButton*, 8> rightButtons{};   // config.engine.sensorEmulation, bit 0 first
};

extern TDebugForm* DebugForm;

}  // namespace fulmora
