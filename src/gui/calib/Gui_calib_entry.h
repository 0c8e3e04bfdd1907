#pragma once

#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>

class QEvent;
class QLineEdit;

namespace fulmora {

class TCalibForm;
class cTimer;

// The calibration screen's entry handlers: the coefficients and the petrol-time memo, the
// press-off table and the k_psi reset, and the smooth change-over. Every field commits on each
// focus-out inside the window and on Enter (the focus then stays); a refusal is shown once the
// focus change has finished. Texts are converted before the shared tree (gDevice) is locked, so a
// refusal stores nothing and leaves the lock free. Without a tree the handlers store nothing.
// UI thread only.
class cCalibEntry : public QObject {
    Q_OBJECT

public:
    explicit cCalibEntry(TCalibForm& form);

    void KEDExit();
    void TauEDExit();
    void edTgwzmExit();
    void KbEDExit();
    void TbmaxEDExit();
    void StorePetrolInjBtnClick();
    void GetMemoTMTimer();
    // Stores the whole press-off table; edit is the field that was left, for the refusal.
    void PressOffTabEDExit(QLineEdit* edit);
    void ClearKPsiBtnClick();
    void ModeCBChange();
    void advancedEDExit(QLineEdit* edit);

    cTimer* GetMemoTM;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typingFilter(QLineEdit* edit, bool allowMinus);
    void commitDecimal(QLineEdit* edit, float low, float high, bool isK);
    // The integer of a field, or nothing after reporting the refusal.
    std::optional<std::uint16_t> convertWord(QLineEdit* edit);
    void commitWord(QLineEdit* edit);
    void editExit(QLineEdit* edit, bool isEnter);
    void reportLater(QLineEdit* edit, const QString& message);

    TCalibForm& form;
};

}  // namespace fulmora
