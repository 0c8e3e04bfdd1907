// The diagnostics window's error half: the controller's error list with its report, and the petrol
// ECU's trouble codes with theirs. The rules and texts are in Gui_ecu_errors and Gui_dtc_page.
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/diagnostics/Gui_dtc_page.h"
#include "gui/diagnostics/Gui_ecu_errors.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_meters.h"
#include "platform/Pf_replace_file.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

const int kRequestPriority = 1;
const QRgb kObdLampOff = qRgb(128, 128, 128);
const QRgb kObdLampOn = qRgb(242, 241, 206);

QString translateText(const QString& text) { return translate(text); }

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (item == nullptr) {
        grid->setItem(row, column, new QTableWidgetItem(text));
        return;
    }
    item->setText(text);
}

// The grids keep their header in the header view, so a grid's data row r is the table's row r - 1.
void clearRows(QTableWidget* grid)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QTableWidgetItem* item = grid->item(row, column)) item->setText(QString());
}

}  // namespace

// Ours, not the desktop's: the same look everywhere, and the keyboard reaches it. It asks before
// overwriting a file.
QString TDiagForm::askFileName(const char* dialogName, const QString& filter, const QString& proposed)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(dialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// The error-text file is looked for in the working folder, where a fitter's tool places it.
void TDiagForm::setUpErrorHalf()
{
    ecuErrorTexts.readFile("obd/fulmora.obd");
    connect(GetErrorCodesBtn, &QPushButton::clicked, this, [this] { GetErrorCodesBtnClick(); });
    connect(EraseErrorCodesBtn, &QPushButton::clicked, this, [this] { EraseErrorCodesBtnClick(); });
    connect(SaveEcuErrorsBtn, &QPushButton::clicked, this, [this] { SaveEcuErrorsBtnClick(); });
    connect(RefreshDtcBtn, &QPushButton::clicked, this, [this] { RefreshDtcBtnClick(); });
    connect(EraseDtcBtn, &QPushButton::clicked, this, [this] { EraseDtcBtnClick(); });
    connect(SaveObdErrorsBtn, &QPushButton::clicked, this, [this] { SaveObdErrorsBtnClick(); });
    connect(DtcListSG, &QTableWidget::cellClicked, this, [this] { DtcListSGClick(); });
}

QString TDiagForm::ecuErrorText(int code) const
{
    return fulmora::ecuErrorText(code, ecuErrorTexts.table(), translateText);
}

// ---- the controller's error list ----

void TDiagForm::requestEcuErrors()
{
    setTranslatedText(EcuErrorsLL, "checking for errors", QStringLiteral("..."));
    if (gDevice == nullptr) return;
    const cTreeEdit edit(*gDevice);
    if (cElement* list = ecuErrorListElement(gDevice->diagn)) list->setReadRequest(kRequestPriority);
}

void TDiagForm::showEcuErrors()
{
    if (gDevice == nullptr) return;
    std::vector<std::uint8_t> codes;
    {
        const cTreeLock lock(*gDevice);
        codes = ecuErrorCodes(gDevice->diagn);
    }
    clearRows(EcuErrorsSG);
    const int rows = std::min(static_cast<int>(codes.size()), EcuErrorsSG->rowCount());
    for (int row = 0; row < rows; ++row) {
        setCell(EcuErrorsSG, row, 0, QString::number(codes[row]));
        setCell(EcuErrorsSG, row, 1, ecuErrorText(codes[row]));
    }
    setTranslatedText(EcuErrorsLL, codes.empty() ? "no errors" : "errors loaded");
}

void TDiagForm::GetErrorCodesBtnClick() { requestEcuErrors(); }

// Every connection attempt drops the tree's pending requests, so an erase asked for while no
// controller is connected would never arrive: say so instead of showing an empty list.
void TDiagForm::EraseErrorCodesBtnClick()
{
    if (gDevice == nullptr) return;
    if (!(isConnected ? isConnected() : programDevDaemonAccess().isReady())) {
        inform(translate("The controller is not connected."));
        return;
    }
    const QString question = translate("Do you really want to\ndelete errors from ECU?");
    const bool isConfirmed = ask ? ask(question) : ConfirmForm != nullptr && ConfirmForm->ask(question);
    if (!isConfirmed) return;
    {
        const cTreeEdit edit(*gDevice);
        *gDevice->diagn.logEraseRequest.value() = 1;
        gDevice->diagn.logEraseRequest.setWriteRequest(kRequestPriority);
    }
    setTranslatedText(EcuErrorsLL, "no errors");
    clearRows(EcuErrorsSG);
}

void TDiagForm::SaveEcuErrorsBtnClick()
{
    if (gDevice == nullptr) return;
    std::vector<std::uint8_t> codes;
    {
        const cTreeLock lock(*gDevice);
        codes = ecuErrorCodes(gDevice->diagn);
    }
    if (codes.empty()) return;
    saveReport(ecuErrorReport(codes, ecuErrorTexts.table(), translateText));
}

// ---- the petrol ECU's trouble codes ----

void TDiagForm::onObdMessage(int code, std::intptr_t value)
{
    if (const std::optional<sObdLinkState> state = obdLinkState(code, value, translateText)) {
        ObdSH->setBrushColor(QColor(kObdLampOff));
        ShTermTrimLL->setText(QStringLiteral("?"));
        LnTermTrimLL->setText(QStringLiteral("?"));
        setComposedText(ObdStatusLL, [code, value] { return obdLinkState(code, value, translateText)->status; });
        RefreshDtcBtn->setEnabled(state->isConnected);
        EraseDtcBtn->setEnabled(state->isConnected);
        if (state->isConnected && gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature))
            ObdSH->setBrushColor(QColor(kObdLampOn));
        return;
    }
    if (code == odDtcsRead) showDtcs(value);
    if (code == odDtcsErased) setTranslatedText(ObdStatusLL, value == 1 ? "ECU reset succeeded" : "ECU reset failed");
}

// An ELM-type worker may answer one request twice: first 0 for no stored codes, then with the
// pending codes; each answer replaces the list.
void TDiagForm::showDtcs(std::intptr_t result)
{
    if (gObdDaemon == nullptr) return;
    try {
        if (!gObdDaemon->getDtcs(dtcList) || result < 0) {
            setTranslatedText(ObdStatusLL, "error check failed");
            return;
        }
        if (dtcList.empty()) {
            setTranslatedText(ObdStatusLL, "no errors");
            DtcListSG->setRowCount(1);
            return;
        }
        setTranslatedText(ObdStatusLL, "errors loaded");
        DtcListSG->setRowCount(static_cast<int>(dtcList.size()));
        for (int row = 0; row < static_cast<int>(dtcList.size()); ++row) {
            const std::array<QString, 4> texts = dtcRowTexts(dtcList[row], translateText);
            for (int column = 0; column < 4; ++column) setCell(DtcListSG, row, column, texts[column]);
        }
        DtcListSG->selectRow(0);
        DtcListSGClick();
    } catch (const std::exception&) {
        // A worker's list that cannot be copied leaves the page as it was; the next read retries.
    }
}

void TDiagForm::DtcListSGClick()
{
    const int row = DtcListSG->currentRow();
    if (row < 0 || row >= static_cast<int>(dtcList.size())) return;
    const cObdDaemon::sDtc& dtc = dtcList[row];
    const QFontMetrics metrics(DtcListSG->font());
    if (dtc.descriptions.size() <= 1) {
        int widest = 0;
        for (const cObdDaemon::sDtc& each : dtcList)
            if (each.descriptions.size() == 1)
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(each.descriptions[0].text)));
        const int others = DtcListSG->columnWidth(0) + DtcListSG->columnWidth(1) + DtcListSG->columnWidth(2);
        DtcListSG->setColumnWidth(3, std::max(widest + 10, DtcListSG->viewport()->width() - others));
        DescSB->hide();
    } else {
        DescCMLL->setText(dtcCaption(dtc));
        DescLL->setText(dtcDescriptions(dtc));
        DescLL->adjustSize();
        DescSB->show();
    }
    if (!dtc.hasFrozenFrame) {
        FrameSG->hide();
        return;
    }
    const auto& params = dtc.frozenFrame.params;
    FrameSG->setRowCount(static_cast<int>(params.size()));
    for (int row = 0; row < static_cast<int>(params.size()); ++row) {
        setCell(FrameSG, row, 0, QString::fromStdString(params[row].shortName));
        setCell(FrameSG, row, 1, QString::fromStdString(params[row].value));
        setCell(FrameSG, row, 2, QString::fromStdString(params[row].units));
        setCell(FrameSG, row, 3, QString::fromStdString(params[row].fullName));
    }
    FrameSG->show();
}

void TDiagForm::RefreshDtcBtnClick()
{
    if (gObdDaemon == nullptr) return;
    setTranslatedText(ObdStatusLL, "checking for errors", QStringLiteral("..."));
    gObdDaemon->requestRefreshDtcs();
    DescSB->hide();
    FrameSG->hide();
    DtcListSG->setRowCount(1);
    for (int column = 0; column < DtcListSG->columnCount(); ++column) setCell(DtcListSG, 0, column, QString());
}

void TDiagForm::EraseDtcBtnClick()
{
    if (gObdDaemon == nullptr) return;
    setTranslatedText(ObdStatusLL, "resetting ECU", QStringLiteral("..."));
    gObdDaemon->requestEraseDtcs();
}

void TDiagForm::SaveObdErrorsBtnClick()
{
    if (dtcList.empty()) return;
    saveReport(obdErrorReport(dtcList));
}

// ---- reports ----

// The user's overwrite consent is the dialog's question; the old file stays whole until the new
// one is complete.
void TDiagForm::saveReport(const std::string& bytes)
{
    const QString name = saveDialog ? saveDialog(reportName)
                                    : askFileName("SaveDlg", translate("Text file (*.txt)"), reportName);
    if (name.isEmpty()) return;
    reportName = name;
    if (replaceFile(name.toStdString(), bytes)) inform(translate("Cannot write the file %1").arg(name));
}

void TDiagForm::inform(const QString& text)
{
    if (message) {
        message(text);
        return;
    }
    if (InfoForm != nullptr) InfoForm->showText(text);
}

}  // namespace fulmora
