// The data-transfer screen among the main window and recording screens: its keys, the refresh of
// the passport and company fields, the passport edits' write-back, the settings file saved (with no
// controller, every setting of the tree's firmware whatever its layout) and loaded (refusals leave
// the tree as it was; a file without a seal loads only after the question; a controller identified
// before the edit keeps its layout; nothing loads or saves while its configuration is read), the
// capture-header import, the flashing program with a stand-in script, the password dialogs and the
// store request, and the file chooser. The file format and the cipher are pinned in tests/app and
// tests/cipher.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utility>

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "app/App_settings.h"
#include "app/App_settings_file.h"
#include "cipher/Cipher_blowfish.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/datatransfer/Gui_choose_dir.h"
#include "gui/datatransfer/Gui_choose_file.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/datatransfer/Gui_flasher.h"
#include "gui/datatransfer/Gui_set_passwd.h"
#include "gui/datatransfer/Gui_set_passwd_progress.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Main_test_support.h"
#include "platform/Pf_program_folder.h"
#include "runtime/Mt_clock.h"
#include "support/Eventually_qt.h"
#include "support/Scoped_global.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr unsigned kFirmware = 1220300;

class cRailRecordingConfigForm : public cRecordingConfigForm {
public:
    using cRecordingConfigForm::cRecordingConfigForm;
    void RailTypeCBChange(QObject* sender) override { log.push_back(sender == RailTypeCB ? "rail from list" : "rail"); }
};

class cStubChooser : public TChooseFileForm {
public:
    std::optional<QString> execute(eFileChoice choice, const QString& extension) override
    {
        asked.push_back((choice == eFileChoice::save ? "save " : "open ") + extension.toStdString());
        if (whileChoosing) std::exchange(whileChoosing, nullptr)();
        return answer;
    }
    std::optional<QString> answer;
    // Runs once while the next choice is open.
    std::function<void()> whileChoosing;
    std::vector<std::string> asked;
};

// Every leaf's bytes, absent ones too: a refused load must leave all of them as they were.
void collectRaw(const cElement& element, std::string& out)
{
    if (const auto* container = dynamic_cast<const cContainer*>(&element)) {
        for (const cElement* child : container->children()) collectRaw(*child, out);
        return;
    }
    const sLeafShape shape = element.leafShape();
    const int itemBytes = shape.type == eItemType::kU8 || shape.type == eItemType::kS8    ? 1
                          : shape.type == eItemType::kU16 || shape.type == eItemType::kS16 ? 2
                                                                                         : 4;
    std::string raw(std::size_t(itemBytes) * shape.count, '\0');
    element.storeRaw(reinterpret_cast<unsigned char*>(raw.data()));
    out += raw + (element.isPresent() ? 'p' : 'a');
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void setText(cArray<unsigned char[10], unsigned char>& field, const char* text)
{
    std::fill_n(field.items(), field.kItemCount, 0);
    std::memcpy(field.items(), text, std::strlen(text));
}

// The message of a file whose seal does not check and that is no file of the older format either.
const QString kDamaged = QStringLiteral("This settings file is\ndamaged or was written\nunder another key.");

class DataExTest : public MainWindowFixture {
protected:
    DataExTest()
    {
        delete ConfigForm;
        ConfigForm = config = new cRailRecordingConfigForm(log);
        delete DataExForm;
        DataExForm = form = new TDataExForm;
        setEntryDevDaemonAccess(&devDaemon);
        InfoForm = new TInfoForm;
        ChooseFileForm = chooser = new cStubChooser;
        SetPasswdForm = new TSetPasswdForm;
        SetPasswdProgressForm = new TSetPasswdProgressForm;
        device.setVersion(kFirmware);
        *device.controller.softwareVer.value() = kFirmware;
        // The diagnostics window's test tick keeps "no test" in the tree from its first tick on, shown
        // or not; starting there keeps that tick, late on a loaded machine, out of the tree comparisons.
        *device.diagn.tests.value() = 255;
        ini->writeString("Config", "DataDir", folder.path().string() + "/");
        makeMainForm();
        // Naming the languages leaves the translation layer on the last one probed.
        useLanguage(QStringLiteral("en"));
        modalTimer.setInterval(5);
        QObject::connect(&modalTimer, &QTimer::timeout, [this] { answerModal(); });
        modalTimer.start();
    }

    ~DataExTest() override
    {
        modalTimer.stop();
        setEntryDevDaemonAccess(nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{InfoForm, ChooseFileForm, SetPasswdForm, SetPasswdProgressForm})
            delete w;
        InfoForm = nullptr;
        ChooseFileForm = nullptr;
        SetPasswdForm = nullptr;
        SetPasswdProgressForm = nullptr;
    }

    // Messages are recorded and closed, questions answered with `confirmAnswer`; any other modal
    // window gets the next queued action.
    void answerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (modal == InfoForm) {
            messages.append(InfoForm->findChild<QLabel*>(QStringLiteral("TextLL"))->text());
            InfoForm->setModalResult(kMrOk);
        } else if (modal == ConfirmForm) {
            questions.append(ConfirmForm->findChild<QLabel*>(QStringLiteral("TextLL"))->text());
            if (whileAsked) std::exchange(whileAsked, nullptr)();
            ConfirmForm->setModalResult(confirmAnswer ? kMrYes : kMrNo);
        } else if (!modalActions.empty() && !isActing) {
            // Run outside this timer's own call: a timer does not fire again while it runs, and
            // the action may open a message that the timer must close.
            isActing = true;
            QTimer::singleShot(0, modal, [this, modal, action = std::move(modalActions.front())] {
                action(modal);
                isActing = false;
            });
            modalActions.pop_front();
        }
    }

    std::string treeBytes()
    {
        std::string out;
        collectRaw(device, out);
        return out;
    }

    std::vector<std::uint8_t> savedImage(const std::string& name)
    {
        chooser->answer = QString::fromStdString((folder.path() / name).string());
        form->SaveBtnClick();
        const std::string bytes = readAll(folder.path() / name);
        return {bytes.begin(), bytes.end()};
    }

    std::vector<std::uint8_t> key() { return *settingsKeyBytes(readSettingsKey(*ini)); }

    // The text of a sealed image, enciphered by the tests' own cipher in the format of before the
    // seal: the IV and the padded text, no tag.
    std::vector<std::uint8_t> unsealedImage(const std::vector<std::uint8_t>& sealed)
    {
        const sSettingsText opened = decipherSettings(sealed, key());
        EXPECT_EQ(opened.refusal, eSettingsRefusal::kNone);
        return unsealedImage(opened.text);
    }
    std::vector<std::uint8_t> unsealedImage(const std::string& text)
    {
        return cBlowfish(key()).encipher(std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // A capture log's first line holding the image: "; " and each byte as two characters, the low
    // nibble first, each nibble plus 0x20.
    static std::string captureHeader(const std::vector<std::uint8_t>& image)
    {
        std::string line = "; ";
        for (const std::uint8_t b : image) {
            line += char(0x20 + (b & 0x0F));
            line += char(0x20 + (b >> 4));
        }
        return line;
    }

    // A fresh tree at no firmware, but "no test" kept, as the fixture starts.
    void blankTree()
    {
        cDevKL790s blank;
        cTreeEdit edit(device);
        device.copyFrom(blank);
        device.setVersion(0);
        *device.diagn.tests.value() = 255;
    }

    cDevKL790s device;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<bool> flasherGlobal{gFlasherRunning, false};
    TDataExForm* form;
    cStubChooser* chooser;
    QTimer modalTimer;
    std::deque<std::function<void(QWidget*)>> modalActions;
    QStringList messages;
    QStringList questions;
    bool confirmAnswer = true;
    // Runs once while the next question is open, before it is answered.
    std::function<void()> whileAsked;
    bool isActing = false;
};

// ---- keys and the refresh ----

TEST_F(DataExTest, F4LeavesWithoutReachingTheEditAndF5ShowsTheWindowAgain)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->MakeED->setFocus();
    int editKeys = 0;
    struct cKeyCount : QObject {
        int& count;
        explicit cKeyCount(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) ++count;
            return false;
        }
    } keyCount(editKeys);
    form->MakeED->installEventFilter(&keyCount);

    QTest::keyClick(form->windowHandle(), Qt::Key_F5);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form->windowHandle(), Qt::Key_F4);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(DisplayForm->isVisible());
    EXPECT_EQ(editKeys, 1) << "F5 goes on to the edit, F4 does not";
}

TEST_F(DataExTest, RefreshFillsTheFieldsFromTheirFirmwareOnAndEmptiesThemBelow)
{
    setText(device.passport.make, "Fiat");
    std::memcpy(device.passport.vin.items(), "ZFA1234567890ABCD", 17);
    *device.passport.mileage.value() = 65535;
    std::uint8_t* about = device.controller.about.items();
    std::memcpy(about, "ACME Gas\0", 9);
    std::memcpy(about + 60, "Jan", 3);
    std::memcpy(about + 80, "+48 600 000 000\xFFxy", 18);
    *device.controller.softwareVer.value() = 1100000;
    form->updateForm();
    EXPECT_EQ(form->MakeED->text(), QStringLiteral("Fiat"));
    EXPECT_EQ(form->VinED->text(), QStringLiteral("ZFA1234567890ABCD"));
    EXPECT_EQ(form->MileageED->text(), QStringLiteral("65535"));
    EXPECT_EQ(form->CompanyMM->text(), QStringLiteral("ACME Gas"));
    EXPECT_EQ(form->MechanicED->text(), QStringLiteral("Jan"));
    EXPECT_EQ(form->ContactED->text(), QStringLiteral("+48 600 000 000"));

    // The next controller has no passport: nothing of the car before stays; the tree keeps its bytes.
    const std::string before = treeBytes();
    *device.controller.softwareVer.value() = 1099999;
    form->updateForm();
    for (const QLineEdit* edit : {form->MakeED, form->ModelED, form->VinED, form->MileageED, form->CompanyMM,
                                  form->MechanicED, form->ContactED}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->text(), QString());
    }
    *device.controller.softwareVer.value() = 1100000;
    EXPECT_EQ(treeBytes(), before);
}

TEST(DataExFixedField, TextEndsAtTheFirstZeroOrFFWithinTheWidth)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        int width;
        const char* text;
    } cases[] = {
        {{'A', 'B', 0, 'C'}, 4, "AB"},      {{'A', 'B', 0xFF, 'C'}, 4, "AB"}, {{0, 'A'}, 2, ""},
        {{0xFF, 'A'}, 2, ""},               {{' ', 'A', ' '}, 3, " A "},      {{'A', 'B', 'C', 'D'}, 3, "ABC"},
        {{'A', 0xE9}, 2, "A\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDataExForm::fixedFieldText(c.bytes, c.width), QString::fromUtf8(c.text));
    }
}

TEST_F(DataExTest, LeavingAPassportEditWritesItAndWakesTheDaemon)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    device.changedEvent()->wait(0);
    form->MakeED->setFocus();
    QTest::keyClicks(form->MakeED, "Opel");
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(device.passport.make.items())), "");
    form->ModelED->setFocus();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(device.passport.make.items()), 10),
              std::string("Opel\0\0\0\0\0\0", 10));
    EXPECT_EQ(device.changedEvent()->wait(0), kOk);

    QTest::keyClicks(form->MileageED, "1234");
    QTest::keyClick(form->MileageED, Qt::Key_Return);
    EXPECT_EQ(*device.passport.mileage.value(), 1234);
}

// Until the read ends the fields show what the tree held before it: nothing is stored, and only a
// field the fitter typed in is told about.
TEST_F(DataExTest, APassportEditWhileTheConfigurationIsReadIsRefusedOnce)
{
    fulmora::testing::cStageDevDaemon stage;
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->MakeED->setFocus();
    QTest::keyClicks(form->MakeED, "Opel");
    const fulmora::testing::sTreeState before = fulmora::testing::treeState(device);
    form->ModelED->setFocus();
    form->VinED->setFocus();
    EXPECT_EQ(messages, QStringList{readingText()});
    EXPECT_TRUE(before == fulmora::testing::treeState(device));
    EXPECT_EQ(form->MakeED->text(), QString());

    stage.stage = eControllerStage::kRead;
    QTest::keyClicks(form->MileageED, "1234");
    QTest::keyClick(form->MileageED, Qt::Key_Return);
    EXPECT_EQ(*device.passport.mileage.value(), 1234);
    EXPECT_EQ(messages.size(), 1);
}

// ---- settings files ----

TEST_F(DataExTest, SaveWritesAFileThatLoadsBackWithTheRefreshesInOrder)
{
    *device.config.engine.cylCount.value() = 6;
    *device.controller.dummy2.value() = 1234;
    form->MakeED->setText("Fiat");
    form->CompanyMM->setText("ACME Gas");
    const std::vector<std::uint8_t> image = savedImage("s1.kx9");
    EXPECT_EQ(chooser->asked, std::vector<std::string>{"save .kx9"});
    ASSERT_GE(image.size(), 16u);
    EXPECT_EQ(image.size() % 8, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(device.passport.make.items())), "Fiat");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.starts_with("s1.kx9"); }), 1);

    cDevKL790s blank;
    {
        cTreeEdit edit(device);
        device.copyFrom(blank);
        device.setVersion(0);
    }
    log.clear();
    ASSERT_TRUE(form->readSettings(image));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log, (tCallLog{"config", "rail from list", "calib"}));
    EXPECT_EQ(*device.controller.softwareVer.value(), kFirmware);
    EXPECT_TRUE(device.controller.dummy2.isPresent()) << "the layout follows the file with no controller";
    EXPECT_EQ(*device.config.engine.cylCount.value(), 6);
    EXPECT_EQ(*device.controller.dummy2.value(), 1234);
    EXPECT_EQ(capabilities.softwareVersion(), kFirmware);
}

TEST_F(DataExTest, RefusedFilesLeaveTheTreeAsItWasWithOneMessageThatSaysWhy)
{
    *device.config.engine.cylCount.value() = 4;
    const std::vector<std::uint8_t> image = savedImage("good.kx9");
    const std::string text = settingsText(device);
    ASSERT_TRUE(text.starts_with("[config.engine]\r\ncylCount=4\r\n"));
    *device.config.engine.cylCount.value() = 3;
    const std::string before = treeBytes();
    const QString notOurs = QStringLiteral("The file holds no settings\nof this program.");
    // Flipping the file's byte n flips the text's byte n: the cipher runs in CBC mode behind an IV.
    auto flipped = [&image](std::size_t at) {
        std::vector<std::uint8_t> changed = image;
        changed[at] ^= 0x01;
        return changed;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        QString message;
    } cases[] = {
        {"the first block: a section's name", flipped(1), kDamaged},
        {"a key's name", flipped(text.find("cylCount")), kDamaged},
        {"a digit", flipped(text.find("cylCount=") + 9), kDamaged},
        {"the last block", flipped(image.size() - 33), kDamaged},
        {"a block short", std::vector<std::uint8_t>(image.begin(), image.end() - 8), kDamaged},
        {"five bytes", std::vector<std::uint8_t>(5, 0), notOurs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        log.clear();
        EXPECT_FALSE(form->readSettings(c.file));
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(treeBytes(), before);
    }

    ini->writeString("Config", "SettingsKey", "00112233445566778899");
    messages.clear();
    EXPECT_FALSE(form->readSettings(image));
    EXPECT_EQ(messages, QStringList{kDamaged});
    EXPECT_EQ(treeBytes(), before);
}

// A name on a fitter's stick may lead to a device or a FIFO, whose size says nothing: each is
// refused at once, before a byte is read and without waiting for a writer, naming the file.
TEST_F(DataExTest, AFileThatIsNoRegularFileOrTooLargeIsRefusedNamingIt)
{
    std::filesystem::create_symlink("/dev/zero", folder.path() / "stick.kx9");
    ::mkfifo((folder.path() / "pipe.kx9").c_str(), 0600);
    ::mkfifo((folder.path() / "pipe.dat").c_str(), 0600);
    folder.write("big.kx9", std::string(1024 * 1024 + 1, 'x'));
    const std::string before = treeBytes();
    const struct {
        const char* name;
        void (TDataExForm::*load)();
        const char* message;
    } cases[] = {
        {"stick.kx9", &TDataExForm::LoadBtnClick, "The file\nstick.kx9\nis not a regular file."},
        {"pipe.kx9", &TDataExForm::LoadBtnClick, "The file\npipe.kx9\nis not a regular file."},
        {"big.kx9", &TDataExForm::LoadBtnClick, "The file\nbig.kx9\nis over 1048576 bytes."},
        {"pipe.dat", &TDataExForm::importCaptureHeader, "The file\npipe.dat\nis not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        log.clear();
        chooser->answer = QString::fromStdString((folder.path() / c.name).string());
        (form->*c.load)();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(treeBytes(), before);
    }
}

const QString kUnsealedQuestion = QStringLiteral("This settings file carries no\nintegrity seal (an older format),\n"
                                                 "so damage to it cannot be detected.\nLoad it anyway?");

// A file of the format of before the seal is asked about, and Yes loads what the sealed file of the
// same text loads: the same leaves, the same refreshes, the controller's scale for K.
TEST_F(DataExTest, YesLoadsAFileWithoutASealAsTheSealedOneLoads)
{
    *device.config.engine.cylCount.value() = 6;
    *device.controller.dummy2.value() = 1234;
    *device.calib.autoCalib.k.value() = 1000;
    form->CompanyMM->setText("ACME Gas");
    const std::vector<std::uint8_t> sealed = savedImage("sealed.kx9");
    const std::vector<std::uint8_t> unsealed = unsealedImage(sealed);
    ASSERT_EQ((unsealed.size() - 32) % 8, 0u) << "the sealed layout fits it too";

    blankTree();
    log.clear();
    ASSERT_TRUE(form->readSettings(sealed));
    EXPECT_TRUE(questions.isEmpty()) << "a sealed file loads as before";
    const std::string loaded = treeBytes();
    const tCallLog refreshes = log;
    EXPECT_EQ(*device.config.engine.cylCount.value(), 6);

    blankTree();
    log.clear();
    capabilities.update(0, 0, 0, 0);
    ASSERT_NE(treeBytes(), loaded);
    confirmAnswer = true;
    ASSERT_TRUE(form->readSettings(unsealed));
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(treeBytes(), loaded);
    EXPECT_EQ(log, refreshes);
    EXPECT_EQ(capabilities.softwareVersion(), kFirmware);

    // The question goes through the translation layer.
    useLanguage(QStringLiteral("pl"));
    confirmAnswer = false;
    EXPECT_FALSE(form->readSettings(unsealed));
    EXPECT_EQ(questions.last(), QStringLiteral("Ten plik ustawie\u0144 nie ma piecz\u0119ci\n"
                                               "integralno\u015Bci (starszy format),\n"
                                               "wi\u0119c jego uszkodzenia nie da si\u0119\n"
                                               "wykry\u0107. Wczyta\u0107 go mimo to?"));
    useLanguage(QStringLiteral("en"));
    confirmAnswer = true;

    // Connected to an older controller: settings only, K in its scale, as from the sealed file.
    devDaemon.exists = devDaemon.ready = true;
    auto olderController = [this] {
        cTreeEdit edit(device);
        device.setVersion(10803);
        *device.controller.softwareVer.value() = 10803;
        *device.controller.id.value() = 7;
        *device.calib.autoCalib.k.value() = 500;
        *device.config.engine.cylCount.value() = 4;
    };
    olderController();
    ASSERT_TRUE(form->readSettings(sealed));
    const std::string loadedConnected = treeBytes();
    olderController();
    questions.clear();
    ASSERT_TRUE(form->readSettings(unsealed));
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion});
    EXPECT_EQ(treeBytes(), loadedConnected);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1024);
    EXPECT_EQ(*device.config.engine.cylCount.value(), 6);
    EXPECT_EQ(*device.controller.softwareVer.value(), 10803u);
    EXPECT_EQ(*device.controller.id.value(), 7);
}

TEST_F(DataExTest, NoToAFileWithoutASealLeavesEveryLeafAndTheControllerAlone)
{
    *device.config.engine.cylCount.value() = 6;
    const std::vector<std::uint8_t> unsealed = unsealedImage(savedImage("old.kx9"));
    *device.config.engine.cylCount.value() = 3;
    {
        cTreeEdit edit(device);
        device.setVersion(1101339);
        *device.controller.softwareVer.value() = 1101339;
    }
    capabilities.update(1101339, 1, 0, 2);
    const std::string before = treeBytes();
    log.clear();

    confirmAnswer = false;
    EXPECT_FALSE(form->readSettings(unsealed));
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion});
    EXPECT_TRUE(messages.isEmpty());
    // No leaf changed and none asks to be written: the device daemon has nothing to send.
    EXPECT_EQ(treeBytes(), before);
    std::vector<cElement*> requested;
    device.collectWriteRequested(requested);
    EXPECT_TRUE(requested.empty());
    EXPECT_TRUE(log.empty()) << "no window refreshed";
    EXPECT_EQ(capabilities.softwareVersion(), 1101339u);

    // The same through the load button: nothing is written either.
    const auto files = std::distance(std::filesystem::directory_iterator(folder.path()), {});
    folder.write("older.kx9", std::string(unsealed.begin(), unsealed.end()));
    chooser->answer = QString::fromStdString((folder.path() / "older.kx9").string());
    form->LoadBtnClick();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(treeBytes(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), files + 1);
}

TEST_F(DataExTest, WhatIsNotWholeOrIsASealedFileCutShortIsRefusedWithoutAQuestion)
{
    *device.config.engine.cylCount.value() = 4;
    const std::vector<std::uint8_t> sealed = savedImage("cut.kx9");
    const std::string text = decipherSettings(sealed, key()).text;
    ASSERT_TRUE(text.starts_with("[config.engine]\r\ncylCount=4\r\n"));
    *device.config.engine.cylCount.value() = 3;
    const std::string before = treeBytes();
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        QString message;
    } cases[] = {
        {"a comment line", unsealedImage(";x\r\n" + text), kDamaged},
        {"a line without =", unsealedImage(replaced("cylCount=4", "cylCount 4")), kDamaged},
        {"no softwareVer", unsealedImage(replaced("softwareVer=", "softwareVex=")), kDamaged},
        {"a control character", unsealedImage(replaced("cylCount=4", "cylCount=4\x01")), kDamaged},
        {"a value out of range", unsealedImage(replaced("cylCount=4", "cylCount=256")),
         QStringLiteral("This settings file\nis damaged:\nconfig.engine.cylCount")},
        {"a sealed file a byte short", std::vector<std::uint8_t>(sealed.begin(), sealed.end() - 1),
         QStringLiteral("The file holds no settings\nof this program.")},
        {"a sealed file a block short", std::vector<std::uint8_t>(sealed.begin(), sealed.end() - 8), kDamaged},
        {"a sealed file three blocks short", std::vector<std::uint8_t>(sealed.begin(), sealed.end() - 24), kDamaged},
        {"a sealed file five blocks short", std::vector<std::uint8_t>(sealed.begin(), sealed.end() - 40), kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        questions.clear();
        log.clear();
        EXPECT_FALSE(form->readSettings(c.file));
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(treeBytes(), before);
    }
}

TEST_F(DataExTest, ACaptureLogsSettingsLineWithoutASealIsAskedAboutToo)
{
    *device.config.engine.cylCount.value() = 5;
    const std::vector<std::uint8_t> unsealed = unsealedImage(savedImage("any.kx9"));
    *device.config.engine.cylCount.value() = 2;
    const std::string line = captureHeader(unsealed);
    folder.write("old.dat", line + "\r\n; second line\r\n");
    chooser->answer = QString::fromStdString((folder.path() / "old.dat").string());
    confirmAnswer = false;
    form->importCaptureHeader();
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion});
    EXPECT_EQ(*device.config.engine.cylCount.value(), 2);
    confirmAnswer = true;
    form->importCaptureHeader();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(*device.config.engine.cylCount.value(), 5);
    EXPECT_TRUE(messages.isEmpty());
}

// A load decides under the tree's lock, in the hold of its edit, whether the device daemon has laid
// the tree out for a controller it identified: the controller's layout and identity stay, and the
// file gives settings only.
TEST_F(DataExTest, AControllerIdentifiedBeforeTheEditKeepsItsLayoutAndIdentity)
{
    *device.calib.autoCalib.k.value() = 1000;
    *device.config.engine.cylCount.value() = 6;
    const std::vector<std::uint8_t> sealed = savedImage("new.kx9");
    const std::vector<std::uint8_t> unsealed = unsealedImage(sealed);
    auto identify = [this] {
        cTreeEdit edit(device);
        device.setVersion(10803);
        *device.controller.softwareVer.value() = 10803;
        *device.controller.id.value() = 7;
        *device.controller.hardwareVer.value() = 3;
        *device.calib.autoCalib.k.value() = 500;
        *device.config.engine.cylCount.value() = 4;
        devDaemon.exists = devDaemon.ready = true;
    };
    auto expectTheControllersLayout = [this] {
        EXPECT_EQ(*device.controller.softwareVer.value(), 10803u);
        EXPECT_FALSE(device.passport.make.isPresent()) << "no passport below 1100000";
        EXPECT_EQ(*device.controller.id.value(), 7);
        EXPECT_EQ(*device.controller.hardwareVer.value(), 3);
        EXPECT_EQ(*device.calib.autoCalib.k.value(), 1024) << "1.000 in the controller's scale";
        EXPECT_EQ(*device.config.engine.cylCount.value(), 6);
        EXPECT_EQ(capabilities.softwareVersion(), 0u) << "the daemon updates them after its read";
    };

    // Identified, and the configuration read, while the fitter reads the question about a file
    // without a seal.
    blankTree();
    capabilities.update(0, 0, 0, 0);
    whileAsked = identify;
    ASSERT_TRUE(form->readSettings(unsealed));
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion});
    expectTheControllersLayout();

    // Identified and the configuration read before: a sealed file.
    devDaemon.exists = devDaemon.ready = false;
    blankTree();
    identify();
    ASSERT_TRUE(form->readSettings(sealed));
    expectTheControllersLayout();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// While the configuration is read the daemon loads each part it reaches over the tree, so a file
// loaded then would keep only the parts read before it. A load and a capture's import are refused
// with one message, decided in the hold of the edit, and change nothing; once the read is done the
// same file loads.
TEST_F(DataExTest, WhileTheConfigurationIsReadALoadIsRefusedAndChangesNothing)
{
    *device.config.engine.cylCount.value() = 6;
    *device.calib.autoCalib.k.value() = 1234;
    const std::vector<std::uint8_t> sealed = savedImage("new.kx9");
    const std::vector<std::uint8_t> unsealed = unsealedImage(sealed);
    folder.write("capture.dat", captureHeader(sealed) + "\r\n");
    {
        cTreeEdit edit(device);
        *device.config.engine.cylCount.value() = 4;
        *device.calib.autoCalib.k.value() = 1000;
    }
    const std::string before = treeBytes();
    auto fileAt = [this](const char* name) { return QString::fromStdString((folder.path() / name).string()); };
    auto reading = [this](bool isReading) {
        devDaemon.exists = true;
        devDaemon.identified = isReading;
        devDaemon.ready = false;
    };
    const QString refused = QStringLiteral("The ECU's settings are\nstill being read.\nTry again in a moment.");

    const struct {
        const char* what;
        std::function<void()> load;
        std::vector<std::string> chosen;   // what the file chooser was asked
    } cases[] = {
        {"F7, refused before the choice",
         [&] {
             reading(true);
             chooser->answer = fileAt("new.kx9");
             form->LoadBtnClick();
         },
         {}},
        {"Shift+F7, refused before the choice",
         [&] {
             reading(true);
             chooser->answer = fileAt("capture.dat");
             form->importCaptureHeader();
         },
         {}},
        {"the read begins while the fitter chooses",
         [&] {
             reading(false);
             chooser->answer = fileAt("new.kx9");
             chooser->whileChoosing = [&] { reading(true); };
             form->LoadBtnClick();
         },
         {"open .kx9"}},
        {"a file without a seal, refused without the question",
         [&] {
             reading(true);
             form->readSettings(unsealed);
         },
         {}},
        {"the read begins while the fitter answers the question",
         [&] {
             reading(false);
             whileAsked = [&] { reading(true); };
             form->readSettings(unsealed);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        log.clear();
        chooser->asked.clear();
        c.load();
        EXPECT_EQ(messages, QStringList{refused});
        EXPECT_EQ(chooser->asked, c.chosen);
        EXPECT_TRUE(log.empty()) << "no window refreshed";
        EXPECT_EQ(treeBytes(), before);
        std::vector<cElement*> requested;
        device.collectWriteRequested(requested);
        EXPECT_TRUE(requested.empty());
    }
    EXPECT_EQ(questions, QStringList{kUnsealedQuestion}) << "asked only while the read had not begun";

    useLanguage(QStringLiteral("pl"));
    messages.clear();
    reading(true);
    EXPECT_FALSE(form->readSettings(sealed));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Ustawienia sterownika\ns\u0105 jeszcze odczytywane.\n"
                                                   "Spr\u00F3buj za chwil\u0119.")});
    useLanguage(QStringLiteral("en"));

    devDaemon.ready = true;
    messages.clear();
    ASSERT_TRUE(form->readSettings(sealed));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(*device.config.engine.cylCount.value(), 6);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1234);
}

// Until the read's end the passport and company fields show what the tree held before it, and the
// tree is half the controller's: F8 then stores no field and writes no file, also when the read
// begins while the fitter names the file.
TEST_F(DataExTest, WhileTheConfigurationIsReadASaveIsRefusedAndWritesNothing)
{
    setText(device.passport.make, "Opel");
    form->MakeED->setText("Fiat");
    const std::string before = treeBytes();
    const QString refused = QStringLiteral("The ECU's settings are\nstill being read.\nTry again in a moment.");
    chooser->answer = QString::fromStdString((folder.path() / "s.kx9").string());
    devDaemon.exists = devDaemon.identified = true;

    form->SaveBtnClick();
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_TRUE(chooser->asked.empty());
    EXPECT_EQ(treeBytes(), before) << "no field stored";

    devDaemon.identified = false;
    chooser->whileChoosing = [this] { devDaemon.identified = true; };
    messages.clear();
    form->SaveBtnClick();
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_EQ(chooser->asked, std::vector<std::string>{"save .kx9"});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.kx9"));
}

// A read that ended shows in the fields only once the main window has refreshed them, and one cut
// short leaves the tree mixing the controller it reached with what it held before, which the fitter
// is told in its own words. Until the windows show a whole read F8 stores no field and writes no
// file; an entry waits for the refresh too, but with no controller connected it goes on, as ever.
// The main window's refresh after the read, or a file loaded with no controller, ends it.
TEST_F(DataExTest, UntilTheWindowsShowAWholeReadASaveIsRefused)
{
    *device.config.engine.cylCount.value() = 6;
    savedImage("new.kx9");
    const struct {
        const char* what;
        bool isReady;
        const char* afterEntry;
        QString refused;
        std::function<void()> show;
    } cases[] = {
        {"a read that ended, not yet shown", true, "Opel",
         QStringLiteral("The ECU's settings are\nstill being read.\nTry again in a moment."),
         [] { MainForm->onEcuConnected(); }},
        {"a read cut short, the program retrying", false, "Seat",
         QStringLiteral("The ECU was lost while\nits settings were read.\nConnect it or load a file."),
         [this] {
             chooser->answer = QString::fromStdString((folder.path() / "new.kx9").string());
             form->LoadBtnClick();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            cTreeEdit edit(device);
            device.beginConfigurationRead();
            if (c.isReady) device.endConfigurationRead();
            setText(device.passport.make, "Opel");
        }
        devDaemon.exists = true;
        devDaemon.ready = c.isReady;
        messages.clear();
        chooser->asked.clear();
        const std::string before = treeBytes();
        const auto make = [this] { return std::string(reinterpret_cast<const char*>(device.passport.make.items())); };

        form->MakeED->setText("Fiat");
        chooser->answer = QString::fromStdString((folder.path() / "s.kx9").string());
        form->SaveBtnClick();
        EXPECT_EQ(messages, QStringList{c.refused});
        EXPECT_TRUE(chooser->asked.empty());
        EXPECT_EQ(treeBytes(), before) << "no field stored";
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.kx9"));

        form->MakeED->setText("Seat");
        form->MakeED->setModified(true);
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(form->MakeED, &leave);
        EXPECT_EQ(make(), c.afterEntry);

        c.show();
        messages.clear();
        form->MakeED->setText("Fiat");
        chooser->answer = QString::fromStdString((folder.path() / "s.kx9").string());
        form->SaveBtnClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "s.kx9"));
        EXPECT_EQ(make(), "Fiat");
        std::filesystem::remove(folder.path() / "s.kx9");
    }
}

// A daemon whose run ended after its identification (the rate step changed the controller's rate,
// a refused read, a port failure) stays current until the next connection but reads nothing more:
// F8 and F7 go on as with no controller, the file taking the tree's firmware and identity.
TEST_F(DataExTest, AfterTheRunEndedSaveAndLoadGoOnAsWithNoController)
{
    *device.config.engine.cylCount.value() = 6;
    const std::vector<std::uint8_t> sealed = savedImage("new.kx9");
    const struct {
        const char* what;
        bool isReady;
    } cases[] = {{"ended before its read was done", false}, {"ended after its read", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            cTreeEdit edit(device);
            device.setVersion(1101339);
            *device.controller.softwareVer.value() = 1101339;
            *device.config.engine.cylCount.value() = 4;
        }
        capabilities.update(1101339, 1, 0, 2);
        devDaemon.exists = devDaemon.identified = devDaemon.ended = true;
        devDaemon.ready = c.isReady;
        messages.clear();
        log.clear();
        chooser->asked.clear();

        form->MakeED->setText("Fiat");
        chooser->answer = QString::fromStdString((folder.path() / "ended.kx9").string());
        form->SaveBtnClick();
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "ended.kx9"));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(device.passport.make.items())), "Fiat");
        chooser->answer = QString::fromStdString((folder.path() / "new.kx9").string());
        form->LoadBtnClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(chooser->asked, (std::vector<std::string>{"save .kx9", "open .kx9"}));
        EXPECT_EQ(*device.controller.softwareVer.value(), kFirmware) << "the file's firmware, as with no controller";
        EXPECT_EQ(*device.config.engine.cylCount.value(), 6);
        EXPECT_EQ(capabilities.softwareVersion(), kFirmware);
        EXPECT_EQ(log, (tCallLog{"config", "rail from list", "calib"}));
        std::filesystem::remove(folder.path() / "ended.kx9");
    }
}

// Every connection attempt lays the tree out for firmware 0 until it identifies a controller, while
// the values stay those of the firmware in controller.softwareVer (the last controller's, a file's
// loaded with no controller, the start-up defaults). With no controller the image holds every
// setting of that firmware, whatever the layout; with a controller connected its layout stands.
TEST_F(DataExTest, TheImageHoldsTheSettingsOfTheTreesFirmwareWhateverTheLayout)
{
    *device.config.engine.pgNom.value() = 333;
    *device.calib.userMap.items() = 7;
    setText(device.passport.make, "Opel");
    const struct {
        const char* what;
        bool isConnected;
        unsigned layout;
        unsigned softwareVer;
        unsigned settingsOf;
        bool hasPgNom, hasMapAndPassport;
    } cases[] = {
        {"no controller, between two attempts", false, 0, kFirmware, kFirmware, true, true},
        {"no controller, a five-digit firmware", false, 0, 10900, 10900, true, false},
        {"no controller, none known", false, 0, 0, 0, false, false},
        {"a run that ended after its identification", false, 1101339, kFirmware, kFirmware, true, true},
        {"connected: the controller's layout", true, 1101339, kFirmware, 1101339, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            cTreeEdit edit(device);
            device.setVersion(c.layout);
            *device.controller.softwareVer.value() = c.softwareVer;
        }
        devDaemon.exists = devDaemon.identified = c.isConnected || c.layout != 0;
        devDaemon.ready = c.isConnected;
        devDaemon.ended = !c.isConnected;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        form->writeSettings(buffer);
        const QByteArray& bytes = buffer.data();
        const sSettingsText opened = decipherSettings(
            std::vector<std::uint8_t>(bytes.begin(), bytes.end()), key());
        ASSERT_EQ(opened.refusal, eSettingsRefusal::kNone);
        EXPECT_NE(opened.text.find("softwareVer=" + std::to_string(c.softwareVer) + "\r\n"), std::string::npos);
        EXPECT_EQ(opened.text.find("\r\npgNom=333\r\n") != std::string::npos, c.hasPgNom);
        EXPECT_EQ(opened.text.find("\r\nuserMap=7,0,") != std::string::npos, c.hasMapAndPassport);
        EXPECT_EQ(opened.text.find("\r\nmake=79,112,101,108,0,") != std::string::npos, c.hasMapAndPassport);
        cDevKL790s settings;
        settings.copyFrom(device);
        settings.setVersion(c.settingsOf);
        EXPECT_EQ(opened.text, settingsText(settings));
        EXPECT_EQ(device.config.engine.pgNom.isPresent(), c.layout != 0) << "the shared tree keeps its layout";
    }
}

// K is held in 1024ths below firmware 10900: a file in thousandths loads converted, or not at all.
TEST_F(DataExTest, KLoadsIntoAnOlderControllersScaleOrNamesWhyNot)
{
    *device.calib.autoCalib.k.value() = 1000;
    const std::vector<std::uint8_t> one = savedImage("one.kx9");
    *device.calib.autoCalib.k.value() = 64000;
    const std::vector<std::uint8_t> tooLarge = savedImage("large.kx9");
    devDaemon.exists = devDaemon.ready = true;
    {
        cTreeEdit edit(device);
        device.setVersion(10803);
        *device.controller.softwareVer.value() = 10803;
        *device.calib.autoCalib.k.value() = 500;
    }
    ASSERT_TRUE(form->readSettings(one));
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1024);
    EXPECT_TRUE(messages.isEmpty());

    const std::string before = treeBytes();
    EXPECT_FALSE(form->readSettings(tooLarge));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The file's K does not fit\nthe scale of this ECU.")});
    EXPECT_EQ(treeBytes(), before);
}

TEST_F(DataExTest, ABadSettingsKeyRefusesSaveAndLoadNamingTheSetting)
{
    ini->writeString("Config", "SettingsKey", "0123456789ABCDEFG");
    chooser->answer = QString::fromStdString((folder.path() / "x.kx9").string());
    form->SaveBtnClick();
    form->LoadBtnClick();
    EXPECT_TRUE(chooser->asked.empty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("SettingsKey")));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.kx9"));
}

TEST_F(DataExTest, AFailedWriteNamesTheFile)
{
    chooser->answer = QString::fromStdString((folder.path() / "missing" / "s.kx9").string());
    form->SaveBtnClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("s.kx9")));
}

TEST_F(DataExTest, ImportReadsTheSettingsOfACaptureLogsFirstLine)
{
    *device.config.engine.cylCount.value() = 5;
    const std::vector<std::uint8_t> image = savedImage("any.kx9");
    *device.config.engine.cylCount.value() = 2;
    const std::string line = captureHeader(image);
    folder.write("capture.dat", line + "\r\n; second line\r\n");
    folder.write("notes.dat", "Time\tRPM\r\n");
    chooser->asked.clear();
    chooser->answer = QString::fromStdString((folder.path() / "capture.dat").string());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::keyClick(form->windowHandle(), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(chooser->asked.front(), "open .dat");
    EXPECT_EQ(*device.config.engine.cylCount.value(), 5);
    EXPECT_TRUE(messages.isEmpty());

    chooser->answer = QString::fromStdString((folder.path() / "notes.dat").string());
    form->importCaptureHeader();
    EXPECT_EQ(messages.size(), 1);
}

// ---- the flashing program ----

TEST_F(DataExTest, TheFlasherGetsThePortLastWhileBothWorkersAreStopped)
{
    folder.write("flasher.sh",
                 "printf '%s\\n' \"$@\" > \"$1\"\n"
                 "i=0; while [ ! -e \"$2\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n");
    const auto record = folder.path() / "args.txt", go = folder.path() / "go";
    ini->writeString("Config", "FlasherCommand",
                     "/bin/sh " + (folder.path() / "flasher.sh").string() + " " + record.string() + " " + go.string());
    options->ecuPortName = "/dev/pts/77";
    devDaemon.exists = true;
    gObdDaemon = new cFakeObdWorker(&petEcu, folder.path());
    gObdDaemon->resume();
    log.clear();

    form->FlashBtnClick();
    EXPECT_EQ(devDaemon.stopped, 1);
    EXPECT_EQ(gObdDaemon, nullptr);
    EXPECT_TRUE(gFlasherRunning);
    ASSERT_TRUE(eventuallyHandlingEvents([&] { return std::filesystem::exists(record); }));
    ASSERT_TRUE(eventuallyHandlingEvents([&] { return readAll(record).ends_with("/dev/pts/77\n"); }));
    EXPECT_EQ(readAll(record), record.string() + "\n" + go.string() + "\n/dev/pts/77\n");
    form->FlashBtnClick();  // a second press while it runs does nothing
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(gFlasherRunning);

    folder.write("go", "");
    ASSERT_TRUE(eventuallyHandlingEvents([&] { return !gFlasherRunning; }));
    EXPECT_EQ(log, (tCallLog{"connect from list", "obd start from list"}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataExTest, AMissingFlasherIsNamedAndTheWorkersStartAgain)
{
    ini->writeString("Config", "FlasherCommand", "/nonexistent/flasher --port");
    options->ecuPortName = "/dev/pts/77";
    log.clear();
    form->FlashBtnClick();
    EXPECT_FALSE(gFlasherRunning);
    EXPECT_EQ(log, (tCallLog{"connect from list", "obd start from list"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("/nonexistent/flasher: ")));

    // No port named yet, or no program set: a message and nothing stopped.
    options->ecuPortName.clear();
    form->FlashBtnClick();
    options->ecuPortName = "/dev/pts/77";
    ini->writeString("Config", "FlasherCommand", "");
    form->FlashBtnClick();
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(log.size(), 2u);
}

// ---- the password and the store request ----

TEST_F(DataExTest, ThePasswordMustBeEightLatin1Characters)
{
    auto* dialog = SetPasswdForm;
    auto type = [dialog](const char* text) {
        return [dialog, text](QWidget*) {
            dialog->PasswdED->clear();
            QTest::keyClicks(dialog->PasswdED, QString::fromLatin1(text));
            dialog->OkBtn->click();
        };
    };
    auto enter = [dialog](const QString& text) {
        return [dialog, text](QWidget*) {
            dialog->PasswdED->setText(text);
            dialog->OkBtn->click();
        };
    };
    // Seven characters, eight with one outside Latin-1, then nine typed: the field takes eight.
    modalActions = {type("1234567"), enter(QStringLiteral("abc\u0142efgh")), type("password9")};
    ASSERT_TRUE(dialog->execute());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("exactly 8")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("Latin-1")));
    auto bytes = dialog->password();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "password");

    modalActions = {enter(QStringLiteral("pass\u00E9ord"))};
    ASSERT_TRUE(dialog->execute());
    bytes = dialog->password();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "pass\xE9ord");

    modalActions = {[dialog](QWidget*) { dialog->CancelBtn->click(); }};
    EXPECT_FALSE(dialog->execute());
}

TEST_F(DataExTest, StoreWritesThePasswordBeforeTheStoreCommandAndFollowsTheRequests)
{
    form->SetPasswdBtnClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("No connection to the ECU")});
    messages.clear();

    devDaemon.exists = devDaemon.ready = true;
    auto* progress = SetPasswdProgressForm;
    std::vector<cElement*> requested;
    int halfway = -1;
    modalActions = {[](QWidget* modal) {
                        auto* dialog = static_cast<TSetPasswdForm*>(modal);
                        dialog->PasswdED->setText(QStringLiteral("S3cret!!"));
                        dialog->OkBtn->click();
                    },
                    [&](QWidget*) {
                        device.collectWriteRequested(requested);
                        device.controller.passwdCmp.setWriteRequest(0);
                        progress->ProgressTM->trigger();
                        halfway = progress->ProgressCG->value();
                        device.controller.eepromMemSet.setWriteRequest(0);
                        progress->ProgressTM->trigger();
                    }};
    form->SetPasswdBtnClick();
    EXPECT_EQ(requested, (std::vector<cElement*>{&device.controller.passwdCmp, &device.controller.eepromMemSet}));
    EXPECT_EQ(std::string(device.controller.passwdCmp.items(), device.controller.passwdCmp.items() + 8), "S3cret!!");
    EXPECT_EQ(*device.controller.eepromMemSet.value(), 1);
    EXPECT_EQ(halfway, 50);
    EXPECT_EQ(progress->ProgressCG->value(), 100);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataExTest, AStoreTheControllerDoesNotServeEndsAfterFiveSeconds)
{
    cFakeClock clock;
    cScopedClock scopedClock(clock);
    devDaemon.exists = devDaemon.ready = true;
    auto* progress = SetPasswdProgressForm;
    modalActions = {[](QWidget* modal) {
                        auto* dialog = static_cast<TSetPasswdForm*>(modal);
                        dialog->PasswdED->setText(QStringLiteral("12345678"));
                        dialog->OkBtn->click();
                    },
                    [&](QWidget*) {
                        clock.advance(4999);
                        progress->ProgressTM->trigger();
                        EXPECT_TRUE(progress->isVisible());
                        clock.advance(1);
                        progress->ProgressTM->trigger();
                    }};
    form->SetPasswdBtnClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("The ECU did not take the settings.")});
}

// ---- the choosers ----

TEST_F(DataExTest, SavingAddsTheExtensionRefusesASlashAndAsksBeforeOverwriting)
{
    TChooseFileForm files;
    folder.write("old.kx9", "x");
    folder.write("a.kx9", "");
    folder.write("other.txt", "");
    QStringList listed;
    auto typeAndOk = [&files](const char* name) {
        return [&files, name](QWidget*) {
            files.FileNameED->setText(QString::fromLatin1(name));
            files.OkBtn->click();
        };
    };
    modalActions = {[&](QWidget* modal) {
                        for (int i = 0; i < files.FileLB->count(); ++i) listed << files.FileLB->item(i)->text();
                        EXPECT_EQ(files.FileNameED->text(), QString()) << "saving selects nothing";
                        typeAndOk("sub/x")(modal);
                    },
                    typeAndOk("old"), typeAndOk("new")};
    confirmAnswer = false;
    EXPECT_EQ(files.execute(eFileChoice::save, QStringLiteral(".kx9")),
              QString::fromStdString((folder.path() / "new.kx9").string()));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.kx9"), QStringLiteral("old.kx9")}));
    EXPECT_EQ(questions, QStringList{QStringLiteral("File exists. Overwrite?")});
    EXPECT_EQ(messages.size(), 1);

    QString proposed;
    modalActions = {[&](QWidget*) {
        proposed = files.FileNameED->text();
        files.OkBtn->click();
    }};
    EXPECT_EQ(files.execute(eFileChoice::open, QStringLiteral(".kx9")),
              QString::fromStdString((folder.path() / "a.kx9").string()));
    EXPECT_EQ(proposed, QStringLiteral("a.kx9"));
}

TEST_F(DataExTest, TheFolderComesFromDataDirElseDefaultDataDirElseTheProgramFolder)
{
    TChooseFileForm files;
    const struct {
        const char* settings;
        std::string folder;
    } cases[] = {
        {"[Config]\nDataDir=/tmp/data/\nDefaultDataDir=/srv/x/\n", "/tmp/data/"},
        {"[Config]\nDefaultDataDir=/srv/x/\n", "/srv/x/"},
        {"[Config]\nDefaultDataDir=\n", ""},
        {"[Config]\n", programFolder().string() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        folder.write("other.ini", c.settings);
        cIniFile other(folder.path() / "other.ini");
        cScopedGlobal<cIniFile*> iniGlobal(gIniFile, &other);
        QString shown = QStringLiteral("none");
        modalActions = {[&](QWidget*) {
            shown = files.FolderLL->text();
            files.CancelBtn->click();
        }};
        EXPECT_FALSE(files.execute(eFileChoice::open, QStringLiteral(".kx9")).has_value());
        EXPECT_EQ(shown.toStdString(), c.folder);
    }
}

TEST_F(DataExTest, TheFolderChooserStoresTheChosenFolder)
{
    TChooseDirForm dirs;
    std::filesystem::create_directory(folder.path() / "sub");
    modalActions = {[&](QWidget*) {
        dirs.openAt(QString::fromStdString((folder.path() / "sub").string()));
        dirs.OkBtn->click();
    }};
    EXPECT_EQ(dirs.execute(), kMrOk);
    EXPECT_EQ(ini->readString("Config", "DataDir", ""), (folder.path() / "sub").string() + "/");
}

}  // namespace
