#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "gui/kit/Gui_listener.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fulmora {

class cKeyPreview;

// The Vpow entry's filter: digits and the comma stay, every other character goes (the full stop
// and everything beyond ASCII among them), and the caret moves back by one for each character
// dropped, wherever it stood, but not before the start.
struct sFilteredEntry {
    QString text;
    int caret;
};
sFilteredEntry filterVpowEntry(const QString& text, int caret);

// The pre-calibration window of the automatic calibration: the engine data, an entry for Vpow
// and a command to calculate settings, which computes nothing. Nothing in the program opens it;
// shown, Esc or its Exit button closes it, and closing it refreshes the calibration screen. It
// changes nothing in the tree. Made hidden at start-up and kept until the program ends; it hears
// the three workers and does nothing visible with what they say. UI thread only.
class TPrecalibForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TPrecalibForm(QWidget* parent = nullptr);

    void FormCreate();
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }

    void ExitBtnClick();
    void CalcBtnClick();
    void VpowEDChange();
    void VpowEDExit();

    void onVisMessage(int code) override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* DispLL;
    QLabel* RailTypeLL;
    QLabel* NozzleLL;
    QLabel* TurboLL;
    QLineEdit* KED;
    QPlainTextEdit* Memo1;
    QLineEdit* VpowED;
    QPushButton* CalcBtn;
    QPushButton* ExitBtn;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    bool FormKeyDown(QKeyEvent* event);

    std::function<bool()> visActive;
    cKeyPreview* keyPreview;
};

extern TPrecalibForm* PrecalibForm;

}  // namespace fulmora
