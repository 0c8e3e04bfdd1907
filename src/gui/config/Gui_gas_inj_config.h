#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QWidget>

#include "gui/kit/Gui_listener.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;

namespace fulmora {

class cKeyPreview;
class cTimer;

// The gas-injector window: for each of eight channels whether the controller drives its injector
// on gas and on petrol (config.injector.enableMaskOnGas / enableMaskOnPet) and its injection-time
// compensation (timeCompensation, -120..120). No control of the program shows it, yet it works for
// the whole run: in Get mode, the mode it starts in, its 200 ms timer asks the device daemon to read
// both masks, and every read of either mask refreshes the window from a copy of the tree. In Set
// mode a click on a box writes that column's whole mask. A picked compensation stores all eight
// lists in either mode.
//
// User-interface thread only; a device-daemon listener. Boxes run their handlers on `toggled`, so a
// refresh that changes a box runs them too (in Get mode they write nothing); the lists run theirs on
// `activated`, so a refresh never writes a compensation.
class TGasInjConfigForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    static constexpr int kChannels = 8;
    static constexpr int kGetMode = 0;
    static constexpr int kSetMode = 1;

    explicit TGasInjConfigForm(QWidget* parent = nullptr);

    void FormCreate();
    // The refresh: every box and list from one copy of the tree.
    void FormShow();
    void onDeviceMessage(int code, std::intptr_t value) override;
    void RefreshTMTimer();
    void GInj1CBClick();
    void PInj1CBClick();
    void Coeff1CBChange();
    // Key preview: true when the key is consumed.
    bool FormKeyDown(QKeyEvent* event);

    std::array<QCheckBox*, kChannels> GInjCB{};
    std::array<QCheckBox*, kChannels> PInjCB{};
    std::array<QComboBox*, kChannels> CoeffCB{};
    QComboBox* GetSetCB = nullptr;
    cTimer* RefreshTM = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    bool isGetMode() const;
    void storeMask(const std::array<QCheckBox*, kChannels>& column, bool isGas);
    void editTree(const std::function<void()>& change);

    cKeyPreview* keyPreview = nullptr;
    // While FormShow sets the boxes, whose handlers store back what it shows.
    bool isShowingTree = false;
};

extern TGasInjConfigForm* GasInjConfigForm;

}  // namespace fulmora
