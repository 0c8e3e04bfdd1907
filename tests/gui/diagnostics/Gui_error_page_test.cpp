// The diagnostics window's error half: the controller's error list from the tree, its erase and
// report, and the trouble-code page against a scripted OBD worker with its report. The texts and
// rules behind them are pinned without widgets in Gui_ecu_errors_test and Gui_dtc_page_test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_meters.h"
#include "gui/shell/Main_test_support.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cFakeObdWorker;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::cTempFolder;

namespace {

// A worker whose trouble-code list the test sets; getDtcs fails while `isAnswering` is false.
class cScriptedObdWorker : public cFakeObdWorker {
public:
    using cFakeObdWorker::cFakeObdWorker;
    bool getDtcs(std::vector<sDtc>& out) override
    {
        if (!isAnswering) return false;
        out = list;
        return true;
    }
    bool isRefreshAsked() { return refreshRequest.isSignalled(); }
    bool isEraseAsked() { return eraseRequest.isSignalled(); }
    std::vector<sDtc> list;
    bool isAnswering = true;
};

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::intptr_t valueOf(const cElement& element) { return reinterpret_cast<std::intptr_t>(&element); }

class ErrorPageTest : public ::testing::Test {
protected:
    ErrorPageTest()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        setFirmware(1220300);
        form = std::make_unique<TDiagForm>();
        form->FormCreate();
        form->setAsk([this](const QString& question) {
            questions.push_back(question);
            return answer;
        });
        form->setMessage([this](const QString& text) { messages.push_back(text); });
        form->setConnectedQuery([this] { return isConnected; });
        form->setSaveDialog([this](const QString& proposed) {
            proposals.push_back(proposed);
            return chosenName;
        });
    }

    ~ErrorPageTest() override
    {
        form.reset();
        delete gObdDaemon;
        gObdDaemon = nullptr;
        QDir::setCurrent(previousFolder);
    }

    void setFirmware(std::uint32_t firmware)
    {
        device.setVersion(firmware);
        *device.controller.softwareVer.value() = firmware;
    }

    void loadList(std::initializer_list<std::uint8_t> codes)
    {
        std::uint8_t* list = *device.diagn.events.value();
        std::fill_n(list, 50, 0);
        std::copy(codes.begin(), codes.end(), list);
        form->onDeviceMessage(ddRead, valueOf(device.diagn.events));
    }

    std::vector<QString> row(QTableWidget* grid, int row)
    {
        std::vector<QString> texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts.push_back(grid->item(row, column) != nullptr ? grid->item(row, column)->text() : QString());
        return texts;
    }

    cScriptedObdWorker& startWorker()
    {
        auto* worker = new cScriptedObdWorker(&petEcu, folder.path());
        gObdDaemon = worker;
        return *worker;
    }

    cTempFolder folder;
    QString previousFolder;
    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<bool> halfGlobal{gElementsHalfShown, false};
    std::unique_ptr<TDiagForm> form;
    std::vector<QString> questions;
    std::vector<QString> messages;
    std::vector<QString> proposals;
    bool answer = true;
    bool isConnected = true;
    QString chosenName = QStringLiteral("Errors.txt");
};

TEST_F(ErrorPageTest, ListFromTheTreeAndAShorterOne)
{
    loadList({12, 105, 200, 0, 7});
    EXPECT_EQ(form->EcuErrorsLL->text(), "errors loaded");
    EXPECT_EQ(row(form->EcuErrorsSG, 0), (std::vector<QString>{"12", "TPS sensor signal level too low"}));
    EXPECT_EQ(row(form->EcuErrorsSG, 1), (std::vector<QString>{"105", "Gas rail temperature too high -> Return to OK"}));
    EXPECT_EQ(row(form->EcuErrorsSG, 2), (std::vector<QString>{"200", "Unauthorized access"}));
    EXPECT_EQ(row(form->EcuErrorsSG, 3), (std::vector<QString>{"", ""})) << "the 7 after the end is not shown";

    loadList({30});
    EXPECT_EQ(row(form->EcuErrorsSG, 0), (std::vector<QString>{"30", "Gas pressure too low"}));
    EXPECT_EQ(row(form->EcuErrorsSG, 1), (std::vector<QString>{"", ""})) << "no stale rows";

    loadList({});
    EXPECT_EQ(form->EcuErrorsLL->text(), "no errors");
    EXPECT_EQ(row(form->EcuErrorsSG, 0), (std::vector<QString>{"", ""}));
}

TEST_F(ErrorPageTest, RequestGoesToTheListOfTheFirmware)
{
    struct {
        std::uint32_t firmware;
        cElement* requested;
    } cases[] = {{11000, &device.diagn.obsEvents}, {1100000, &device.diagn.events}, {1100001, &device.diagn.events}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firmware);
        setFirmware(test.firmware);
        device.diagn.events.setReadRequest(0);
        device.diagn.obsEvents.setReadRequest(0);
        form->GetErrorCodesBtn->click();
        EXPECT_EQ(form->EcuErrorsLL->text(), "checking for errors...");
        EXPECT_EQ(test.requested->readRequest(), 1);
    }
    // The older list shows on its own read.
    setFirmware(11000);
    (*device.diagn.obsEvents.value())[0] = 14;
    form->onDeviceMessage(ddRead, valueOf(device.diagn.obsEvents));
    EXPECT_EQ(row(form->EcuErrorsSG, 0), (std::vector<QString>{"14", "ECU temperature too low"}));
}

TEST_F(ErrorPageTest, EraseYesNoAndUnconnected)
{
    loadList({12});
    answer = false;
    form->EraseErrorCodesBtn->click();
    EXPECT_EQ(questions, std::vector<QString>{"Do you really want to\ndelete errors from ECU?"});
    EXPECT_EQ(device.diagn.logEraseRequest.writeRequest(), 0);
    EXPECT_EQ(form->EcuErrorsLL->text(), "errors loaded");

    isConnected = false;
    answer = true;
    form->EraseErrorCodesBtn->click();
    EXPECT_EQ(questions.size(), 1u) << "nothing asked without a controller";
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(device.diagn.logEraseRequest.writeRequest(), 0);
    EXPECT_EQ(row(form->EcuErrorsSG, 0)[0], "12");

    isConnected = true;
    form->EraseErrorCodesBtn->click();
    EXPECT_EQ(*device.diagn.logEraseRequest.value(), 1);
    EXPECT_EQ(device.diagn.logEraseRequest.writeRequest(), 1);
    EXPECT_EQ(form->EcuErrorsLL->text(), "no errors");
    EXPECT_EQ(row(form->EcuErrorsSG, 0)[0], "");
}

TEST_F(ErrorPageTest, ControllerReportAndItsFailure)
{
    loadList({});
    form->SaveEcuErrorsBtn->click();
    EXPECT_TRUE(proposals.empty()) << "an empty list opens no dialog";

    std::ofstream(folder.path() / "Errors.txt") << "old";
    loadList({12, 105, 200});
    chosenName = QString::fromStdString((folder.path() / "missing" / "Errors.txt").string());
    form->SaveEcuErrorsBtn->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(chosenName));

    chosenName = QString::fromStdString((folder.path() / "Errors.txt").string());
    form->SaveEcuErrorsBtn->click();
    EXPECT_EQ(proposals.back(), QString::fromStdString((folder.path() / "missing" / "Errors.txt").string()))
        << "the last name chosen is proposed";
    EXPECT_EQ(fileBytes(folder.path() / "Errors.txt"),
              "CODE:\tDESCRIPTION:\r\n"
              "12\tTPS sensor signal level too low\r\n"
              "105\tGas rail temperature too high -> Return to OK\r\n"
              "200\tUnauthorized access\r\n");
    EXPECT_EQ(messages.size(), 1u);
}

cObdDaemon::sDtc dtc(std::string code, std::vector<cObdDaemon::sDtcDesc> descriptions, bool hasFrame = false)
{
    cObdDaemon::sDtc record;
    record.kind = 1;
    record.code = std::move(code);
    record.descriptions = std::move(descriptions);
    record.hasFrozenFrame = hasFrame;
    if (hasFrame) record.frozenFrame.params = {{"k", "rpm", "RPM", "Engine speed", "850"}};
    return record;
}

TEST_F(ErrorPageTest, TroubleCodesReadPaths)
{
    form->onObdMessage(odDtcsRead, 0);
    EXPECT_EQ(form->ObdStatusLL->text(), "disconnected") << "no worker: nothing";

    cScriptedObdWorker& worker = startWorker();
    worker.list = {dtc("P0301", {{"Misfire 1", ""}}, true), dtc("P0171", {{"Lean", ""}, {"Leak", ""}})};
    form->onObdMessage(odDtcsRead, 2);
    EXPECT_EQ(form->ObdStatusLL->text(), "errors loaded");
    EXPECT_EQ(form->DtcListSG->rowCount(), 2);
    EXPECT_EQ(row(form->DtcListSG, 1), (std::vector<QString>{"Stored", "P0171", "", "click here for more info"}));
    EXPECT_EQ(form->DtcListSG->currentRow(), 0);
    EXPECT_FALSE(form->FrameSG->isHidden()) << "the first code has a frozen frame";
    EXPECT_EQ(row(form->FrameSG, 0), (std::vector<QString>{"RPM", "850", "rpm", "Engine speed"}));
    EXPECT_TRUE(form->DescSB->isHidden()) << "one description needs no details";

    form->DtcListSG->setCurrentCell(1, 0);
    form->DtcListSGClick();
    EXPECT_FALSE(form->DescSB->isHidden()) << "several descriptions are detailed";
    EXPECT_EQ(form->DescCMLL->text(), " P0171\r\n ");
    EXPECT_EQ(form->DescLL->text(), "\r\n1.\tLean\r\n\r\n2.\tLeak\r\n\r\n");
    EXPECT_TRUE(form->FrameSG->isHidden()) << "no frozen frame with this code";
    form->RefreshDtcBtnClick();
    EXPECT_TRUE(form->DescSB->isHidden());
    form->onObdMessage(odDtcsRead, 2);

    worker.isAnswering = false;
    form->onObdMessage(odDtcsRead, 0);
    EXPECT_EQ(form->ObdStatusLL->text(), "error check failed");
    EXPECT_EQ(form->DtcListSG->rowCount(), 2) << "the grid unchanged";
    worker.isAnswering = true;
    form->onObdMessage(odDtcsRead, -1);
    EXPECT_EQ(form->ObdStatusLL->text(), "error check failed");

    worker.list.clear();
    form->onObdMessage(odDtcsRead, 0);
    EXPECT_EQ(form->ObdStatusLL->text(), "no errors");
    EXPECT_EQ(form->DtcListSG->rowCount(), 1);
    EXPECT_TRUE(form->dtcList.empty());
}

TEST_F(ErrorPageTest, TroubleCodeButtonsAndNotifications)
{
    form->RefreshDtcBtnClick();
    form->EraseDtcBtnClick();
    EXPECT_EQ(form->ObdStatusLL->text(), "disconnected") << "without a worker nothing happens";

    cScriptedObdWorker& worker = startWorker();
    for (unsigned char type : {0, 3, 4, 7, 8}) {
        capabilities.update(1220000, static_cast<unsigned char>(type << 4 | 4), 0, 0);
        if (capabilities.hasObdFeature(2)) break;
    }
    ASSERT_TRUE(capabilities.hasObdFeature(2));
    form->onObdMessage(odConnected, 0);
    EXPECT_TRUE(form->RefreshDtcBtn->isEnabled());
    EXPECT_EQ(form->ObdSH->brushColor(), QColor(242, 241, 206));
    form->RefreshDtcBtn->click();
    EXPECT_EQ(form->ObdStatusLL->text(), "checking for errors...");
    EXPECT_TRUE(worker.isRefreshAsked());
    EXPECT_TRUE(form->FrameSG->isHidden());
    form->EraseDtcBtn->click();
    EXPECT_EQ(form->ObdStatusLL->text(), "resetting ECU...");
    EXPECT_TRUE(worker.isEraseAsked());
    form->onObdMessage(odDtcsErased, 1);
    EXPECT_EQ(form->ObdStatusLL->text(), "ECU reset succeeded");
    form->onObdMessage(odDtcsErased, 0);
    EXPECT_EQ(form->ObdStatusLL->text(), "ECU reset failed");

    worker.list = {dtc("P0301", {{"Misfire 1", ""}})};
    form->onObdMessage(odDtcsRead, 1);
    form->onObdMessage(odDisconnected, 0);
    EXPECT_EQ(form->ObdStatusLL->text(), "disconnected");
    EXPECT_FALSE(form->EraseDtcBtn->isEnabled());
    EXPECT_EQ(form->ObdSH->brushColor(), QColor(128, 128, 128));
    EXPECT_EQ(form->dtcList.size(), 1u) << "a disconnection keeps the list";
    EXPECT_EQ(row(form->DtcListSG, 0)[1], "P0301");
    form->onObdMessage(odProtocol, 6);
    EXPECT_EQ(form->ObdStatusLL->text(), "connecting... VPW");
}

TEST_F(ErrorPageTest, TroubleCodeReport)
{
    cScriptedObdWorker& worker = startWorker();
    form->SaveObdErrorsBtnClick();
    EXPECT_TRUE(proposals.empty()) << "an empty list opens no dialog";

    worker.list = {dtc("P0301", {{"Misfire 1", ""}})};
    form->onObdMessage(odDtcsRead, 1);
    form->RefreshDtcBtnClick();
    chosenName = QString::fromStdString((folder.path() / "Dtc").string());
    form->SaveObdErrorsBtn->click();
    EXPECT_EQ(fileBytes(folder.path() / "Dtc"),
              "Type:\tStored\r\nCode:\tP0301\r\nModule:\t\r\nDescription:\r\nMisfire 1\r\n\r\n\r\n")
        << "the list before the new read, under the name as typed";
    EXPECT_TRUE(messages.empty());
}

}  // namespace
