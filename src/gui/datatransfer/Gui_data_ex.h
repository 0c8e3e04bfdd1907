#pragma once

#include <cstdint>
#include <span>

#include <QString>
#include <QWidget>

#include "gui/shell/Gui_main_calls.h"

class QIODevice;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace fulmora {

class cFlasherRun;
class cKeyPreview;
class cShadowButton;

// The data-transfer screen (F5): the vehicle's passport and the workshop's company block, settings
// files saved (F8) and loaded (F7) or imported from a capture log's first line (Shift+F7), the
// settings stored in the controller under a new password, and the maker's flashing program.
//
// The edits hold the controller's 8-bit (Latin-1) characters. The refresh fills them from one copy
// of the tree from firmware 1100000 on and empties them below, where the controller has no
// passport; it runs after a configuration read and after a settings load, not on every show, so
// texts typed but not yet saved stay. Leaving a passport edit writes
// it to the tree; the company block goes to the tree with the F8 save.
//
// Made hidden at start-up; FormCreate translates and rescales it. Every handler does nothing
// while the tree (gDevice) or the ini file (gIniFile) is missing. UI thread only.
class TDataExForm : public QWidget {
    Q_OBJECT

public:
    explicit TDataExForm(QWidget* parent = nullptr);
    ~TDataExForm() override;

    void FormCreate();
    virtual void updateForm();

    // The text of a fixed-length character field: of at most `width` bytes, those before the first
    // 0 or 0xFF, as they stand (Latin-1, nothing trimmed). Uses no window state.
    static QString fixedFieldText(std::span<const std::uint8_t> bytes, int width);

    // Appends the enciphered settings image of the tree as it stands to `stream` in one write: the
    // settings of the connected controller's layout, or with no controller connected of the firmware
    // in controller.softwareVer, whatever layout the tree stands at. Throws std::runtime_error with
    // a translated text for a bad SettingsKey or a failed write. Its callers make it in the hold of
    // useSettingsUnlessReading, so that no configuration read can begin or end under it.
    void writeSettings(QIODevice& stream);
    // Loads a settings image into the tree and refreshes the configuration and calibration
    // windows; false, one message shown and the tree untouched when it is refused: one text for a
    // damaged file or another key, another for a file that is not ours. An image of the format of
    // before the seal (openSettings: kUnsealed) that would load is first put to the fitter in the
    // confirm box; false, and the tree untouched, when he answers no. Where the controller stands is
    // decided at the moment of the edit, under the tree's lock: with no controller connected the tree
    // takes the file's firmware, and the file's settings count as shown in place of a read cut short;
    // while its configuration is read the load is refused with the kit's message
    // (useTreeUnlessReading).
    bool readSettings(std::span<const std::uint8_t> image);

    void ExitBtnClick();
    void SaveBtnClick();
    void LoadBtnClick();
    void importCaptureHeader();
    void SetPasswdBtnClick();
    void FlashBtnClick();

    QLabel* HelpDescLL;
    QLabel* VrLabel1;
    cShadowButton* btnPrev;
    cShadowButton* ExitBtn;
    cShadowButton* btnNext;
    QLineEdit* MakeED;
    QLineEdit* ModelED;
    QLineEdit* VinED;
    QLineEdit* MileageED;
    QLineEdit* CompanyMM;
    QLineEdit* MechanicED;
    QLineEdit* ContactED;
    cShadowButton* LoadBtn;
    cShadowButton* SaveBtn;
    cShadowButton* SetPasswdBtn;
    cShadowButton* FlashBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    bool FormKeyDown(QKeyEvent* event);
    void closeAndShow(mainwindow::eScreen screen);
    void commitPassportField(QLineEdit* edit);
    // Under the tree's edit lock.
    void storePassportField(const QLineEdit* edit);
    bool storeFieldsInTree();
    void restartWorkers();
    void onFlasherEnded();

    cKeyPreview* keyPreview;
    cFlasherRun* flasher;
};

extern TDataExForm* DataExForm;

}  // namespace fulmora
