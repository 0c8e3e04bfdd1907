// The drive calibration window's widgets: the point chart's pixels, the hidden debug read-outs,
// F7 and Esc through the key preview, start buttons readable on either brush, the first page's
// labels wide enough for their texts, the real stop question with live-data ticks arriving while
// it is open, and the calibration screen's controls it reaches by name. The logic behind it is
// pinned in Calib_drive_form_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/App_vis_daemon.h"
#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_drive_unified.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "obd/Obd_petrol_ecu.h"
#include "support/Scoped_global.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

// Counts the events of one type that reach the object it filters.
class cEventCounter : public QObject {
public:
    cEventCounter(QEvent::Type type, int& count) : type(type), count(count) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type) ++count;
        return false;
    }

private:
    QEvent::Type type;
    int& count;
};

const QColor kGrey(128, 128, 128);

// The contrast of two colours as screen-reading guidelines measure it: 1 for the same colour up to
// 21 for black on white; text wants at least 4.5.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How readable the caption of a start button is on its present brush, as it is painted.
double captionContrast(QPushButton* button)
{
    button->ensurePolished();
    return contrast(button->palette().color(QPalette::ButtonText), static_cast<cShadowButton*>(button)->faceColor());
}

// Runs until the user finishes it; counts its ticks.
class cCountingProcedure : public cDriveCalib {
public:
    cCountingProcedure(cDriveForm& form, int& ticks) : cDriveCalib(form), ticks(ticks) {}
    void start() override {}
    void stop() override {}
    void tick() override { ++ticks; }

private:
    int& ticks;
};

class AutoDriveWindow : public ::testing::Test {
protected:
    AutoDriveWindow()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        {
            const cTreeLock lock(tree);
            *tree.calib.autoCalib.k.value() = 1234;
            *tree.controller.softwareVer.value() = 1220300;
        }
        calibScreen = std::make_unique<TCalibForm>();
        kEdit = new QLineEdit(calibScreen.get());
        kEdit->setObjectName(QStringLiteral("KED"));
        modeBox = new QComboBox(calibScreen.get());
        modeBox->setObjectName(QStringLiteral("ModeCB"));
        modeBox->addItems({"disabled", "weak ", "middle", "high"});
        sDriveFormLinks links{tree, ecu, [] { return true; }, [this] { return visActive; }, {}, {}, {}};
        links.guided = [this](cDriveForm& window) { return std::make_unique<cCountingProcedure>(window, ticks); };
        form = std::make_unique<TAutoDriveForm>(std::move(links), calibScreen.get());
        form->FormCreate();
    }
    ~AutoDriveWindow() override
    {
        form.reset();
        QLocale::setDefault(QLocale::c());
    }
    QColor pixel(int x, int y) const { return form->chartPicture().pixelColor(x, y); }
    QString caption(const char* name) const { return form->findChild<QPushButton*>(name)->text(); }
    void press(Qt::Key key) { QTest::keyClick(form->windowHandle(), key); }

    cDevKL790s tree;
    cPetEcu ecu;
    bool visActive = true;
    int ticks = 0;
    std::unique_ptr<TCalibForm> calibScreen;
    QLineEdit* kEdit = nullptr;
    QComboBox* modeBox = nullptr;
    std::unique_ptr<TConfirmForm> confirm = std::make_unique<TConfirmForm>();
    cScopedGlobal<TConfirmForm*> confirmGlobal{ConfirmForm, confirm.get()};
    std::unique_ptr<TAutoDriveForm> form;
};

TEST_F(AutoDriveWindow, GuidedPageShowsTheClearedGridAndDots)
{
    form->openMode(4);
    ASSERT_TRUE(form->isVisible());
    const QWidget* chart = form->findChild<QWidget*>("ChartPB");
    EXPECT_TRUE(chart->isVisible());
    // The bitmap takes the rescaled paint box's size.
    const int w = form->chartPicture().width();
    const int h = form->chartPicture().height();
    ASSERT_EQ(QSize(w, h), chart->size());
    for (int y : {0, h - 1}) EXPECT_EQ(pixel(w / 2 + 1, y), kGrey) << "row " << y;
    for (int x : {0, w - 1}) EXPECT_EQ(pixel(x, h / 2 + 1), kGrey) << "column " << x;
    EXPECT_EQ(pixel(1, 1), QColor(Qt::black));
    EXPECT_EQ(pixel(w - 2, h - 2), QColor(Qt::black));
    const auto columns = chartGridLines(w);
    const auto rows = chartGridLines(h);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        int onColumn = 0;
        int onRow = 0;
        int besideColumn = 0;
        for (int t = 1; t < std::min(w, h) - 1; ++t) {
            onColumn += pixel(columns[i], t) == kGrey ? 1 : 0;
            onRow += pixel(t, rows[i]) == kGrey ? 1 : 0;
            besideColumn += pixel(columns[i] + 1, t) == kGrey && t != rows[0] && t != rows[1] && t != rows[2] &&
                                    t != rows[3] && t != rows[4]
                                ? 1
                                : 0;
        }
        EXPECT_GT(onColumn, h / 10);
        EXPECT_GT(onRow, w / 10);
        EXPECT_EQ(besideColumn, 0);
    }

    const auto centre = chartDotCentre(100.0f, 12.0f, w, h);
    ASSERT_TRUE(centre);
    form->plotPoint(100.0f, 12.0f, true);
    EXPECT_EQ(pixel(centre->x, centre->y), QColor(255, 0, 0));
    form->plotPoint(100.0f, 12.0f, false);
    EXPECT_EQ(pixel(centre->x, centre->y), QColor(0, 255, 0)) << "gas covers petrol";
    form->plotPoint(0.0f, 0.0f, true);
    EXPECT_EQ(pixel(1, h - 2), QColor(255, 0, 0)) << "the upper right quarter of a dot on the corner";
    EXPECT_EQ(pixel(6, h - 2), QColor(Qt::black));

    form->openMode(1);
    EXPECT_TRUE(chart->isHidden());
    EXPECT_TRUE(form->findChild<QLabel*>("TP6LL")->isHidden());
}

// A procedure's steps write the calibration: while the configuration is read neither F7 nor the
// button starts one, each telling the fitter once; after the read F7 starts it.
TEST_F(AutoDriveWindow, NoProcedureStartsWhileTheConfigurationIsRead)
{
    fulmora::testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    form->openMode(4);
    press(Qt::Key_F7);
    form->findChild<QPushButton*>("TBmaxCalibStartBtn")->click();
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(messageBox.told, (std::vector<QString>{readingText(), readingText()}));

    daemon.stage = eControllerStage::kRead;
    press(Qt::Key_F7);
    EXPECT_TRUE(form->isRunning());
    EXPECT_EQ(messageBox.told.size(), 2u);
}

TEST_F(AutoDriveWindow, F7StartsAndTheStopQuestionDropsTicksWhileOpen)
{
    modeBox->setCurrentIndex(2);
    {
        const cTreeLock lock(tree);
        *tree.calib.advanced.mode.value() = 2;
    }
    form->openMode(4);
    auto* start = form->findChild<QPushButton*>("TBmaxCalibStartBtn");
    EXPECT_GE(captionContrast(start), 4.5) << "idle";
    press(Qt::Key_F7);
    ASSERT_TRUE(form->isRunning());
    EXPECT_EQ(caption("TBmaxCalibStartBtn"), "  F7  Finish");
    EXPECT_EQ(caption("StartCDBtn"), "  F7  Finish");
    EXPECT_EQ(static_cast<cShadowButton*>(start)->faceColor(), QColor(255, 255, 0));
    EXPECT_GE(captionContrast(start), 4.5) << "running";
    EXPECT_FALSE(modeBox->isEnabled());
    EXPECT_EQ(modeBox->currentIndex(), 0);
    form->onVisMessage(vdTick);
    EXPECT_EQ(ticks, 1);

    QString question;
    onModal([&](QWidget* modal) {
        question = modal->findChild<QLabel*>("TextLL")->text();
        for (int i = 0; i < 3; ++i) form->onVisMessage(vdTick);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    press(Qt::Key_F7);
    EXPECT_EQ(question, "Stopping calibration now\nwill restore previous settings.\nWould you like to continue calibration?");
    EXPECT_EQ(ticks, 1) << "ticks while the question is open are dropped";
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(caption("TBmaxCalibStartBtn"), "  F7  Start");
    EXPECT_TRUE(modeBox->isEnabled());
    EXPECT_EQ(modeBox->currentIndex(), 2);
    EXPECT_EQ(form->findChild<QLabel*>("CommandLL")->text(), "Press 'Start' to begin");

    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// At the program's size for an 800 x 600 screen (the offscreen platform's), every label of the
// first page has room for its text: the bar scale's "15 ms" and "100 %" among them.
TEST_F(AutoDriveWindow, TheFirstPageLabelsHaveRoomForTheirTexts)
{
    for (const QLabel* label : form->findChild<QWidget*>("ObdCalibTS")->findChildren<QLabel*>()) {
        if (label->isHidden() || label->text().isEmpty()) continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString() << " \""
                                                              << label->text().toStdString() << '"';
    }
}

// The window spans the screen from its left edge, and its controls never hear a key released:
// a focused list would otherwise act on the release of a key the procedure took.
TEST_F(AutoDriveWindow, SpansTheScreenAndKeepsKeyReleasesFromItsControls)
{
    form->openMode(4);
    ASSERT_TRUE(form->isVisible());
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->geometry().left(), screen.left()) << form->frameGeometry().left();
    EXPECT_EQ(form->width(), screen.width());

    auto* list = form->findChild<QComboBox*>("UseLambdaCB");
    int releases = 0;
    cEventCounter counter(QEvent::KeyRelease, releases);
    list->installEventFilter(&counter);
    list->setFocus();
    QTest::keyRelease(form->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(releases, 0);
}

TEST_F(AutoDriveWindow, DebugReadoutsAreThereAndStayHidden)
{
    form->show();
    fulmora::testing::expectLaidOut(form.get(), {
        {"Label21", "ObdCalibTS", false, false, "Tau:"},
        {"TauLL", "ObdCalibTS", false, false},
        {"Label23", "AutoDriveForm", false, false, "tgmax:"},
        {"TGMaxLL", "AutoDriveForm", false, false},
        {"Label25", "AutoDriveForm", false, false, "midtg:"},
        {"MidTgLL", "AutoDriveForm", false, false},
        {"DbgOutMM", "AutoDriveForm", false, false},
        {"memDbg", "TrimCH", false, false},
        {"Label27", "TBmaxCalibTS", false, false, "max delta:"},
        {"MaxDeltaCB", "TBmaxCalibTS", false, false},
        {"Label28", "TBmaxCalibTS", false, false, "%"},
    });
}

TEST_F(AutoDriveWindow, FirstPageFinishWritesKIntoTheCalibrationScreen)
{
    sDriveFormLinks links{tree, ecu, [] { return true; }, [] { return true; }, {}, {}, {}};
    links.current = [this](cDriveForm& window) { return std::make_unique<cCountingProcedure>(window, ticks); };
    form = std::make_unique<TAutoDriveForm>(std::move(links), calibScreen.get());
    form->FormCreate();
    ecu.setConnected(true);
    form->openMode(1);
    EXPECT_EQ(form->findChild<QLabel*>("CurrentKLL")->text(), "1,234");
    QTest::mouseClick(form->findChild<QPushButton*>("StartCDBtn"), Qt::LeftButton);
    ASSERT_TRUE(form->isRunning());
    form->onVisMessage(vdTick);
    EXPECT_EQ(ticks, 1);
    QTest::mouseClick(form->findChild<QPushButton*>("StartCDBtn"), Qt::LeftButton);
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(kEdit->text(), "1,23");
}

TEST_F(AutoDriveWindow, TheCurrentProcedureFeedsTheTrimChartAndGrowsTheBars)
{
    const sSensorTableSet tables = builtInSensorTables();
    sDriveFormLinks links{tree, ecu, [] { return true; }, [] { return true; }, {}, {}, {}};
    links.current = [&tables](cDriveForm& window) { return std::make_unique<cBehemothDriveCalib>(window, tables); };
    form = std::make_unique<TAutoDriveForm>(std::move(links), calibScreen.get());
    form->FormCreate();
    {
        const cTreeLock lock(tree);
        *tree.config.lambdaSensor.type.value() = 6;        // no probe: every stretch agrees
        *tree.config.pressSensor.sensorType.value() = 2;   // 1.00 bar over the atmosphere
        *tree.display.rpm.value() = 2000;
        *tree.display.petInjTime.value() = 5500;
        *tree.display.gasInjTime.value() = 5500;
        *tree.display.reducerTemp.value() = 60;
        *tree.display.gasPress.value() = 100;
    }
    ecu.setConnected(true);
    ecu.setShortTermTrimValid(true);
    ecu.setLongTermTrimValid(true);
    form->openMode(1);
    press(Qt::Key_F7);
    ASSERT_TRUE(form->isRunning());
    // The trim swings by 2 % from its peak: a turn every fourth tick, the first one untested.
    static constexpr float kWave[] = {2, 1, 0, -1, -2, -1, 0, 1};
    for (int k = 0; k < 40; ++k) {
        ecu.setShortTermTrim(kWave[k % 8]);
        form->onVisMessage(vdTick);
    }
    const auto* trim = form->findChild<cTrimChart*>("TrimCH");
    ASSERT_NE(trim, nullptr);
    ASSERT_EQ(trim->points().size(), 150);
    EXPECT_FLOAT_EQ(trim->points().last().y(), 1.0f);
    EXPECT_EQ(trim->points().last().x(), 189.0);
    EXPECT_EQ(form->findChild<QLabel*>("PointCountLL")->text(), "9");
    EXPECT_EQ(form->findChild<QLabel*>("CurrentKLL")->text(), "1,23400");
    const auto* upper = form->findChild<QWidget*>("UBgndSH");
    const auto* lower = form->findChild<QWidget*>("DBgndSH");
    const sBinBar expected = binBar(9.0f, {upper->height(), lower->y(), lower->height()});
    const auto* bar = form->findChild<cShapeWidget*>("Inj6SH");
    EXPECT_EQ(bar->geometry().top(), expected.top);
    EXPECT_EQ(bar->height(), expected.height);
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(bar->brushColor(), QColor(140, 255, 140));
    EXPECT_EQ(form->findChild<cShapeWidget*>("Inj5SH")->height(), 0);

    press(Qt::Key_F7);  // fewer than 50 points: K stays as it was
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(kEdit->text(), "1,23");
}

}  // namespace

// The guided procedure's status panel through the real widgets: K and tau with the locale's
// separator, the rpm verdict in its colour once ten snapshots are in, the hidden max-delta choice.
TEST(AutoDriveGuidedPage, StatusPanelShowsTheProcedure)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    cDevKL790s tree;
    cPetEcu ecu;
    {
        const cTreeLock lock(tree);
        *tree.calib.autoCalib.k.value() = 1234;
        *tree.calib.autoCalib.tau.value() = -250;
        *tree.controller.softwareVer.value() = 1220300;
        *tree.display.currFuel.value() = 2;
        *tree.display.rpm.value() = 2500;
    }
    const sSensorTableSet tables = builtInSensorTables();
    int phase = 0;
    sDriveFormLinks links{tree, ecu, [] { return true; }, [] { return true; }, {}, {}, {}};
    links.guided = [&](cDriveForm& window) { return std::make_unique<cUnifiedDriveCalib>(window, tables, phase); };
    TCalibForm calibScreen;
    TAutoDriveForm form(std::move(links), &calibScreen);
    form.FormCreate();
    form.openMode(4);
    QTest::keyClick(form.windowHandle(), Qt::Key_F7);
    ASSERT_TRUE(form.isRunning());
    const auto text = [&](const char* name) { return form.findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(text("MultLL"), "1,23");
    EXPECT_EQ(text("OffsetLL"), "-0,25");
    const auto* maxDelta = form.findChild<QComboBox*>("MaxDeltaCB");
    EXPECT_TRUE(maxDelta->isHidden());
    EXPECT_EQ(maxDelta->currentIndex(), 5);
    const QWidget* panel = form.findChild<QWidget*>("MpowStatsPL");
    for (int i = 0; i < 10; ++i) form.onVisMessage(vdTick);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(text("RpmStatusLL"), "");
    form.onVisMessage(vdTick);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(text("RpmStatusLL"), "OK");
    EXPECT_EQ(form.findChild<QLabel*>("RpmStatusLL")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(text("CommandLL"), "Stabilize 2500 RPM on idle");
    QLocale::setDefault(QLocale::c());
}
