#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

class QComboBox;

namespace fulmora {

class TCalibForm;

// The calibration screen's change-over page: each list stores the chosen item in
// calib.changeOver of the shared tree (gDevice) and sets no write request; the flag lists and the
// check box change only their own bit of typeOfChangeOver. Each temperature's Off value stays 5
// degrees below its On value: a refused choice returns to the stored value and tells why. A
// non-zero petrol-to-gas overlap and a phase period other than the first are never both chosen;
// the two handlers reset each other once. Item texts are converted before the tree is locked; a
// text that does not convert stores nothing. The tree lock is never held while a message is shown
// or events are processed. Without a tree nothing is stored. UI thread only.
class cCalibChangeOver : public QObject {
    Q_OBJECT

public:
    explicit cCalibChangeOver(TCalibForm& form);

    // How a refused temperature is told; the shared message dialog by default.
    void setMessageHandler(std::function<void(const QString&)> handler) { showMessage = std::move(handler); }

    void OnRpmCBChange(QComboBox* sender);
    void OffMinRpmCBChange(QComboBox* sender);
    void OffMaxRpmCBChange();
    void OnEventCBChange();
    void OffDelayCBChange();
    void OffWhenGasLevelLowCKMouseUp();
    void OffRailTempCBChange();
    void OnRailTempCBChange();
    void OffReducerTempCBChange();
    void OnReducerTempCBChange();
    void OffPressCBChange();
    void OnPressCBChange();
    void OnDelayCBChange();
    void MaxGasInjTimeCBChange();
    // Stores both overlaps, whichever list changed.
    void OffOverlappingTimeCBChange();
    void PhasePeriodCBChange();

private:
    enum class eTemperature { RailOff, RailOn, ReducerOff, ReducerOn };
    void temperatureChange(eTemperature which);
    void setFlag(std::uint8_t bit, bool isSet);

    TCalibForm& form;
    std::function<void(const QString&)> showMessage;
};

}  // namespace fulmora
