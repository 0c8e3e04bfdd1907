// The calibration screen's controls, drawn for a 1024 x 768 screen; creation fits them to the real
// one. The sliding panel is twice a screen wide: the change-over page on its left half, the slide
// button in the middle and the map page on its right half. Names and texts are the designs'; the
// lists the refresh rebuilds start empty. The line map's chart is made on the first show.
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>

#include "gui/calib/Gui_calib.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr std::uint32_t kLineColour = 65408;
// The change-over page's rows, and its two columns of lists.
constexpr int kFirstRow = 80;
constexpr int kRowPitch = 52;
constexpr int kPetrolColumn = 30;
constexpr int kGasColumn = 760;
constexpr int kMapPage = 1036;
// The map page's right column: autocalibration, coefficients, memo and smooth change-over.
constexpr int kRightColumn = kMapPage + 580;
constexpr int kRightWidth = 356;

// The calibration screen's lists are written large and bold.
QComboBox* makeLargeList(QWidget* parent, const char* name, const QStringList& items, const QRect& place)
{
    QComboBox* box = makeList(parent, name, items, place);
    setPixelFont(box, 19, true);
    return box;
}

QGroupBox* makeWhiteGroup(QWidget* parent, const char* name, const char* title, const QRect& place)
{
    QGroupBox* group = makeGroup(parent, name, title, place);
    setTextColour(group, kWhite);
    return group;
}

QStringList numbers(int first, int last, int step)
{
    QStringList items;
    for (int value = first; value <= last; value += step) items.append(QString::number(value));
    return items;
}

// Tenths written with a decimal comma, as the designs hold them; creation rewrites the comma.
QStringList tenths(std::initializer_list<int> values)
{
    QStringList items;
    for (const int value : values)
        items.append(QString::number(value / 10) + QLatin1Char(',') + QString::number(value % 10));
    return items;
}

QStringList phasePeriods()
{
    std::vector<int> values;
    for (int value = 0; value <= 10; ++value) values.push_back(value);
    for (int value = 15; value <= 100; value += 5) values.push_back(value);
    QStringList items;
    for (const int value : values)
        items.append(QString::number(value / 10) + QLatin1Char(',') + QString::number(value % 10));
    return items;
}

QStringList hundredths(int first, int last, int step)
{
    QStringList items;
    for (int value = first; value <= last; value += step)
        items.append(QString::number(value / 100) + QLatin1Char(',') + QString::asprintf("%02d", value % 100));
    return items;
}

}  // namespace

void TCalibForm::buildLayout()
{
    styleScreenForm(this);
    setWindowTitle(QString::fromUtf8(designText("Calibration")));
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);

    buildPreviewStrip();
    panChangeOver = named(new QWidget(this), "panChangeOver", {6, 52, 1980, 607});
    buildChangeOverPage();
    buildMapPage();
    buildCoefficients();
    buildSmoothChangeOver();
    buildHeader();
    buildHiddenPanel();
}

void TCalibForm::buildHeader()
{
    Shape1 = makeShape(this, "Shape1", {0, 0, 1024, 48}, kHeaderBlue);
    Shape1->setBrushStyle(Qt::HorPattern);
    VrShadowButton5 = makeShadowButton(this, "VrShadowButton5", "F3", {130, 2, 64, 44}, 28);
    VrShadowButton5->setToolTip(QString::fromUtf8(designText("CALIBRATION")));
    VrShadowButton5->setFaceColor(colorFromDesign(0x000080));
    VrLabel1 = makeLabel(this, "VrLabel1", QString::fromUtf8(designText("CALIBRATION")), {210, 0, 480, 48}, 38, kTitle);
    btnPrev = makeShadowButton(this, "btnPrev", "<", {780, 2, 64, 44}, 28);
    ExitCtrlBtn = makeShadowButton(this, "ExitCtrlBtn", designText("Menu"), {852, 2, 92, 44}, 21);
    btnNext = makeShadowButton(this, "btnNext", ">", {952, 2, 64, 44}, 28);
    // The slide button panel sits under the header's right end, over the pages' top edge.
    panButton = named(new QWidget(this), "panButton", {760, 48, 256, 26});
    btnChange = makeShadowButton(panButton, "btnChange", designText("F8 Map of corrections"), {0, 0, 256, 26}, 17);
}

void TCalibForm::buildChangeOverPage()
{
    QWidget* page = panChangeOver;
    makeShape(page, "PetrolSH", {10, 26, 220, 576}, kRed, cShapeWidget::eShape::RoundRect);
    makeShape(page, "GasSH", {740, 26, 220, 576}, kLime, cShapeWidget::eShape::RoundRect);
    makeLabel(page, "PetrolLL", QString::fromUtf8(designText("Petrol")), {10, 34, 220, 40}, 28, kBlack,
              Qt::AlignHCenter);
    makeLabel(page, "GasLL", QString::fromUtf8(designText("Gas")), {740, 34, 220, 40}, 28, kBlack, Qt::AlignHCenter);

    struct sRow {
        const char* descName;
        const char* desc;
        const char* unitName;
        const char* unit;
    };
    const sRow rows[] = {
        {"RpmDescLL", designText("RPM for change over"), "RpmUnitLL", designText("RPM")},
        {"OnEventDescLL", designText("Change over when the engine speed is"), "EventUnitLL", ""},
        {"MaxRpmDescLL", designText("Maximum RPM on gas"), "MaxRpmUnitLL", designText("RPM")},
        {"RailTempDescLL", designText("Gas temperature"), "RailTempUnitLL", "\u00B0C"},
        {"ReducerTempDescLL", designText("Reducer temperature"), "ReducerTempUnitLL", "\u00B0C"},
        {"PressDescLL", designText("Gas pressure"), "PressUnitLL", designText("bar")},
        {"DelayDescLL", designText("Change over time offset"), "DelayUnitLL", designText("s")},
        {"OffDelayDescLL", designText("Permissible time of RPM cut-off on Gas"), "OffDelayUnitLL", designText("s")},
        {"OverlappingTimeDescLL", designText("Overlapping time"), "OverlappingUnitLL", designText("cycles")},
        {"PhasePeriodDescLL", designText("Smooth change over phase period"), "PhasePeriodUnitLL", designText("s")},
    };
    std::vector<QLabel*> descs;
    std::vector<QLabel*> units;
    int top = kFirstRow;
    for (const sRow& row : rows) {
        descs.push_back(makeLabel(page, row.descName, QString::fromUtf8(row.desc), {240, top, 400, 36}, 17, kWhite,
                                  Qt::AlignHCenter));
        units.push_back(makeLabel(page, row.unitName, QString::fromUtf8(row.unit), {650, top, 80, 36}, 17, kYellow,
                                  Qt::AlignHCenter));
        top += kRowPitch;
    }
    OnEventDescLL = descs[1];
    PressDescLL = descs[5];
    PressUnitLL = units[5];
    OverlappingTimeDescLL = descs[8];
    PhasePeriodDescLL = descs[9];
    PhasePeriodUnitLL = units[9];

    const auto at = [](int column, int row) { return QRect(column, kFirstRow + row * kRowPitch, 180, 34); };
    const QStringList temperaturesOff = {QStringLiteral("-3"), QStringLiteral("0"), QStringLiteral("5"),
                                         QStringLiteral("10"), QStringLiteral("15")};
    const QStringList temperaturesOn = {QStringLiteral("2"),  QStringLiteral("5"),  QStringLiteral("10"),
                                        QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"),
                                        QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"),
                                        QStringLiteral("60"), QStringLiteral("70")};
    OffMinRpmCB = makeLargeList(page, "OffMinRpmCB", numbers(0, 1000, 100), at(kPetrolColumn, 0));
    OnRpmCB = makeLargeList(page, "OnRpmCB", numbers(1000, 3000, 100), at(kGasColumn, 0));
    OnEventCB =
        makeLargeList(page, "OnEventCB",
                      {QString::fromUtf8(designText("Rising")), QString::fromUtf8(designText("Falling"))},
                      at(kGasColumn, 1));
    OffMaxRpmCB =
        makeLargeList(page, "OffMaxRpmCB",
                      QStringList{QString::fromUtf8(designText("Inactive"))} + numbers(5000, 8000, 500),
                      at(kPetrolColumn, 2));
    OffRailTempCB = makeLargeList(page, "OffRailTempCB", temperaturesOff, at(kPetrolColumn, 3));
    OnRailTempCB = makeLargeList(page, "OnRailTempCB", temperaturesOn, at(kGasColumn, 3));
    OffReducerTempCB = makeLargeList(page, "OffReducerTempCB", temperaturesOff, at(kPetrolColumn, 4));
    OnReducerTempCB = makeLargeList(page, "OnReducerTempCB", temperaturesOn, at(kGasColumn, 4));
    OffPressCB = makeLargeList(page, "OffPressCB", QStringList{QStringLiteral("0,05")} + hundredths(10, 60, 10),
                               at(kPetrolColumn, 5));
    OnPressCB = makeLargeList(page, "OnPressCB", hundredths(50, 110, 10), at(kGasColumn, 5));
    OnDelayCB =
        makeLargeList(page, "OnDelayCB", tenths({0, 5, 10, 20, 30, 40, 50, 100, 150, 200, 300, 600}),
                      at(kGasColumn, 6));
    OffDelayCB = makeLargeList(page, "OffDelayCB", {QStringLiteral("0"), QStringLiteral("60")}, at(kPetrolColumn, 7));
    OffOverlappingTimeCB = makeLargeList(page, "OffOverlappingTimeCB", {}, at(kPetrolColumn, 8));
    OnOverlappingTimeCB = makeLargeList(page, "OnOverlappingTimeCB", {}, at(kGasColumn, 8));
    PhasePeriodCB = makeLargeList(page, "PhasePeriodCB", phasePeriods(), at(kGasColumn, 9));

    // Controls no screen shows; the refresh still sets them.
    MaxGasInjTimeCB = makeLargeList(page, "MaxGasInjTimeCB", numbers(1, 30, 1), at(kGasColumn, 10));
    ComboBox1 = makeLargeList(page, "ComboBox1", numbers(0, 600, 100), at(kPetrolColumn, 10));
    OffWhenGasLevelLowCK = named(
        new cMouseUpCheckBox(QString::fromUtf8(designText("Automatic fall down to petrol when gas level low")), page),
        "OffWhenGasLevelLowCK", {240, 580, 400, 20});
    gbLeadInjectionPhase = makeWhiteGroup(page, "gbLeadInjectionPhase", "", {240, 560, 200, 40});
    cbLeadInjectionPhase = makeLargeList(gbLeadInjectionPhase, "cbLeadInjectionPhase", numbers(0, 2, 1),
                                         {8, 8, 60, 24});
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{MaxGasInjTimeCB, ComboBox1, OffWhenGasLevelLowCK, gbLeadInjectionPhase})
        hidden->hide();

    // Narrow enough to lie wholly on the screen at either end of the slide (974 and 6 at 1024).
    btnScroll = makeShadowButton(page, "btnScroll", ">>", {968, 4, 49, 596}, 28);
}

void TCalibForm::buildMapPage()
{
    QWidget* page = panChangeOver;
    makeLabel(page, "MapDescLL", QString::fromUtf8(designText("Map of correction coefficients [%] ")),
              {kMapPage + 10, 28, 420, 30}, 19, kWhite);
    btnMap = makeShadowButton(page, "btnMap", designText("F7 Line map"), {kMapPage + 410, 28, 150, 30}, 17);

    MapSG = named(new QTableWidget(16, 7, page), "MapSG", {kMapPage + 10, 64, 560, 496});
    MapSG->horizontalHeader()->hide();
    MapSG->verticalHeader()->hide();
    MapSG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapSG->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MapSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MapPointSH = makeShape(page, "MapPointSH", {kMapPage + 10, 64, 12, 12}, kRed, cShapeWidget::eShape::Circle);

    panLineMap = named(new QWidget(page), "panLineMap", MapSG->geometry());
    panLineMap->setAutoFillBackground(true);
    GroupBox5 = makeWhiteGroup(panLineMap, "GroupBox5", designText("RPM"), {8, 4, 300, 40});
    rbRpmLow = named(new cRadioButton(QString::fromUtf8("0-1500"), GroupBox5), "rbRpmLow", {10, 16, 120, 20});
    rbRpmHigh = named(new cRadioButton(QString::fromUtf8("1500-6000"), GroupBox5), "rbRpmHigh", {140, 16, 150, 20});
    rbRpmHigh->setChecked(true);
    panLineMap->hide();

    PressOffTabDescLL = makeLabel(page, "PressOffTabDescLL", QString::fromUtf8(designText("Press:")),
                                  {kMapPage + 10, 568, 56, 28}, 15, kWhite);
    for (int entry = 0; entry < 15; ++entry) {
        const QByteArray name = "PressOffTab" + QByteArray::number(entry + 1) + "ED";
        PressOffTabED[entry] = makeEdit(page, name.constData(), {kMapPage + 66 + entry * 33, 568, 31, 28});
        PressOffTabED[entry]->setMaxLength(3);
        PressOffTabED[entry]->hide();
    }
    PressOffTabDescLL->hide();
    ClearKPsiBtn = named(new QPushButton(QString::fromUtf8(designText("k_psi := 1")), page), "ClearKPsiBtn",
                         {kRightColumn, 570, 120, 32});
    ClearKPsiBtn->hide();
}

void TCalibForm::buildCoefficients()
{
    QWidget* page = panChangeOver;
    constexpr int kLeft = kRightColumn;
    auto* autoCalib = makeWhiteGroup(page, "GroupBox1", designText(" Autocalibration "), {kLeft, 28, kRightWidth, 62});
    DriveCalibBtn = named(new QPushButton(QString::fromUtf8(designText("F10  Autocalibration")), autoCalib),
                          "DriveCalibBtn", {10, 20, 336, 34});

    auto* coefficients =
        makeWhiteGroup(page, "GroupBox2", designText(" Calibration coefficient "), {kLeft, 94, kRightWidth, 104});
    makeLabel(coefficients, "Label10", QString::fromUtf8(designText("Mult")), {170, 14, 60, 20}, 13, kWhite);
    makeLabel(coefficients, "Label11", QString::fromUtf8(designText("Correction value:")), {10, 36, 160, 28}, 13,
              kWhite);
    KED = makeEdit(coefficients, "KED", {170, 36, 70, 28});
    KED->setMaxLength(4);
    TauLL =
        makeLabel(coefficients, "TauLL", QString::fromUtf8(designText("offset [ms]")), {10, 68, 160, 28}, 13, kWhite);
    TauED = makeEdit(coefficients, "TauED", {170, 68, 70, 28});

    Label16 = makeLabel(page, "Label16", QString::fromUtf8(designText("kB:")), {kLeft, 204, 50, 26}, 15, kWhite);
    KbED = makeEdit(page, "KbED", {kLeft + 50, 204, 80, 26});
    Label17 =
        makeLabel(page, "Label17", QString::fromUtf8(designText("tbmax:")), {kLeft + 150, 204, 70, 26}, 15, kWhite);
    TbmaxED = makeEdit(page, "TbmaxED", {kLeft + 220, 204, 80, 26});
    lbTgwzm = makeLabel(page, "lbTgwzm", QString::fromUtf8(designText("Tgwzm:")), {kLeft, 234, 70, 26}, 15, kWhite);
    edTgwzm = makeEdit(page, "edTgwzm", {kLeft + 70, 234, 80, 26});
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label16, KbED, Label17, TbmaxED, TauLL, TauED, lbTgwzm, edTgwzm})
        control->hide();

    InjMemoGB = makeWhiteGroup(page, "InjMemoGB", designText(" Inject - Petrol Memo "), {kLeft, 264, kRightWidth, 58});
    StorePetrolInjBtn = named(new QPushButton(QString::fromUtf8(designText("Memo")), InjMemoGB), "StorePetrolInjBtn",
                              {10, 20, 100, 34});
    PetrolInjMemoLL = makeLabel(InjMemoGB, "PetrolInjMemoLL", QStringLiteral("00,00"), {130, 20, 120, 34}, 21, kYellow);
}

void TCalibForm::buildSmoothChangeOver()
{
    GroupBox3 = makeWhiteGroup(panChangeOver, "GroupBox3", designText(" Smooth change-over "),
                               {kRightColumn, 326, kRightWidth, 216});
    GroupBox3->hide();
    Label28 =
        makeLabel(GroupBox3, "Label28", QString::fromUtf8(designText("Heating up")), {10, 20, 120, 26}, 13, kWhite);
    ModeCB = makeLargeList(GroupBox3, "ModeCB",
                           {QString::fromUtf8(designText("disabled")), QString::fromUtf8(designText("weak ")),
                       QString::fromUtf8(designText("middle")), QString::fromUtf8(designText("high"))},
                           {220, 18, 126, 26});
    struct sValueRow {
        const char* labelName;
        const char* caption;
        const char* editName;
        QLineEdit** edit;
    };
    const sValueRow rows[] = {
        {"Label29", designText("Heating up temperature:"), "TemperatureED", &TemperatureED},
        {"Label30", designText("Heating up time:"), "Phase1ED", &Phase1ED},
        {"Label31", designText("Heating up delay:"), "Phase2ED", &Phase2ED},
        {"Label32", designText("Heating up period:"), "PeriodED", &PeriodED},
        {"Label33", designText("Heating up intensity:"), "IntensityED", &IntensityED},
    };
    int top = 48;
    for (const sValueRow& row : rows) {
        makeLabel(GroupBox3, row.labelName, QString::fromUtf8(row.caption), {10, top, 200, 26}, 13, kWhite);
        *row.edit = makeEdit(GroupBox3, row.editName, {220, top, 80, 26});
        top += 27;
    }
    PhaseNumberDescLL = makeLabel(GroupBox3, "PhaseNumberDescLL", QString::fromUtf8(designText("Phase number:")),
                                  {10, top, 200, 26}, 13, kWhite);
    PhaseNumberLL = makeLabel(GroupBox3, "PhaseNumberLL", QStringLiteral("0"), {220, top, 80, 26}, 15, kYellow);
}

void TCalibForm::buildPreviewStrip()
{
    PreviewSH = makeShape(this, "PreviewSH", {0, 665, 1024, 103}, kSilver);
    PreviewSH->setPenStyle(Qt::NoPen);
    const auto caption = [this](const char* name, const char* text, int left, int width) {
        return makeLabel(this, name, QString::fromUtf8(text), {left, 668, width, 20}, 15, kBlack, Qt::AlignHCenter);
    };
    const auto valueBox = [this](const char* name, int left, int width) {
        auto* box = makeShape(this, name, {left, 690, width, 44}, kValueBox, cShapeWidget::eShape::RoundRect);
        box->setPenWidth(2);
        return box;
    };
    const auto value = [this](const char* name, int left, int width) {
        return makeLabel(this, name, QString(), {left + 4, 692, width - 8, 40}, 27, kBlack, Qt::AlignHCenter);
    };
    Label1 = caption("Label1", designText("RPM"), 6, 110);
    Shape2 = valueBox("Shape2", 6, 110);
    PreviewRpmLL = value("PreviewRpmLL", 6, 110);

    ObdSH = makeShape(this, "ObdSH", {122, 668, 130, 94}, kGray, cShapeWidget::eShape::RoundRect);
    makeLabel(this, "ShTermTrimDescLL", QString::fromUtf8(designText("ShTrim")), {128, 672, 56, 20}, 13, kBlack)
        ->setToolTip(QString::fromUtf8(designText("Short Term Trim")));
    ShTermTrimLL = makeLabel(this, "ShTermTrimLL", QString(), {184, 672, 64, 20}, 15, kBlack);
    makeLabel(this, "LnTermTrimDescLL", QString::fromUtf8(designText("LnTrim")), {128, 700, 56, 20}, 13, kBlack)
        ->setToolTip(QString::fromUtf8(designText("Long Term Trim")));
    LnTermTrimLL = makeLabel(this, "LnTermTrimLL", QString(), {184, 700, 64, 20}, 15, kBlack);

    caption("Label2", designText("Inject - Petrol"), 258, 120);
    PreviewPetInjSH = valueBox("PreviewPetInjSH", 258, 120);
    PreviewPetInjLL = value("PreviewPetInjLL", 258, 120);
    caption("Label3", designText("Inject - Gas"), 384, 120);
    PreviewGasInjSH = valueBox("PreviewGasInjSH", 384, 120);
    PreviewGasInjLL = value("PreviewGasInjLL", 384, 120);
    caption("Label5", designText("Pressure"), 510, 100);
    valueBox("Shape13", 510, 100);
    PreviewPressLL = value("PreviewPressLL", 510, 100);
    Label4 = caption("Label4", designText("Lambda"), 616, 90);
    Shape14 = valueBox("Shape14", 616, 90);
    PreviewLambdaLL = value("PreviewLambdaLL", 616, 90);
    caption("Label6", designText("Lambda 2"), 712, 90);
    valueBox("Shape15", 712, 90);
    PreviewLambda2LL = value("PreviewLambda2LL", 712, 90);

    Panel1 = named(new QWidget(this), "Panel1", {810, 666, 208, 100});
    makeShape(Panel1, "ConsoleSH", {0, 0, 208, 100}, kConsoleBody, cShapeWidget::eShape::RoundRect);
    for (int lamp = 0; lamp < 6; ++lamp) {
        const QByteArray name = "ConsGasLev" + QByteArray::number(lamp + 1) + "SH";
        ConsGasLevSH[lamp] = makeShape(Panel1, name.constData(), {10 + lamp * 32, 8, 24, 14}, kBlack);
    }
    ConsPetLedSH = makeShape(Panel1, "ConsPetLedSH", {12, 34, 22, 22}, kBlack, cShapeWidget::eShape::Circle);
    ConsGasLedSH = makeShape(Panel1, "ConsGasLedSH", {12, 66, 22, 22}, kBlack, cShapeWidget::eShape::Circle);
    ConsoleBtn = named(new cDemoButton(QStringLiteral("F12"), Panel1), "ConsoleBtn", {60, 32, 136, 60});
    ConsoleBtn->setFaceColor(colorFromDesign(kGray));
    ConsoleBtn->setTextColors(colorFromDesign(kSilver), colorFromDesign(kWhite));
}

void TCalibForm::buildHiddenPanel()
{
    panUnused = named(new QWidget(this), "panUnused", {0, 0, 400, 300});
    ConfigBtn = makeShadowButton(panUnused, "ConfigBtn", "F2", {0, 0, 40, 30}, 15);
    DisplayBtn = makeShadowButton(panUnused, "DisplayBtn", "F4", {40, 0, 40, 30}, 15);
    DataExBtn = makeShadowButton(panUnused, "DataExBtn", "F5", {80, 0, 40, 30}, 15);
    DiagBtn = makeShadowButton(panUnused, "DiagBtn", "F6", {120, 0, 40, 30}, 15);
    ChangeOverBtn = makeShadowButton(panUnused, "ChangeOverBtn", designText("F7 Change over"), {0, 40, 160, 30}, 15);
    CalibBtn = makeShadowButton(panUnused, "CalibBtn", designText("F8 Map of corrections"), {160, 40, 160, 30}, 15);
    AdvBtn = makeShadowButton(panUnused, "AdvBtn", designText("Advanced"), {0, 80, 160, 30}, 15);
    IdleCalibBtn = makeShadowButton(panUnused, "IdleCalibBtn", designText("F9 Idling"), {160, 80, 160, 30}, 15);
    ChangeOverExitBtn = makeShadowButton(panUnused, "ChangeOverExitBtn", "X", {320, 0, 40, 30}, 15);
    btnAdvMap = makeShadowButton(panUnused, "btnAdvMap", designText("Advanced Map"), {160, 120, 160, 30}, 15);
    IdleCalibBtn->hide();
    btnAdvMap->hide();
    makeLabel(panUnused, "HelpDescLL", QString::fromUtf8(designText("F1 - Help")), {0, 120, 150, 24}, 15, kWhite,
              Qt::AlignRight);
    auto* clock = new cDigitalClock(panUnused);
    clock->setObjectName(QStringLiteral("VrClock1"));
    clock->setGeometry(320, 40, 80, 24);
    CalibPC = named(new QTabWidget(panUnused), "CalibPC", {0, 160, 400, 140});
    ChangeOverTS = new QWidget;
    ChangeOverTS->setObjectName(QStringLiteral("ChangeOverTS"));
    CalibTS = new QWidget;
    CalibTS->setObjectName(QStringLiteral("CalibTS"));
    AdvancedTS = new QWidget;
    AdvancedTS->setObjectName(QStringLiteral("AdvancedTS"));
    CalibPC->addTab(ChangeOverTS, QString::fromUtf8(designText("Change over")));
    CalibPC->addTab(CalibTS, QString::fromUtf8(designText("Calibration")));
    CalibPC->addTab(AdvancedTS, QString::fromUtf8(designText("Advanced")));
    panUnused->hide();
}

// The line map: the chosen map column's 15 multipliers over the petrol time, as points the fitter
// selects and as the line through them.
void TCalibForm::buildLineMapChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(colorFromDesign(kLineMapRestColour));
    chserMult = new QScatterSeries;
    chserMult->setObjectName(QStringLiteral("chserMult"));
    chserMult->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    chserMult->setMarkerSize(6);
    chserMult->setPointLabelsVisible(true);
    chserMult->setPointLabelsFormat(QStringLiteral("@yPoint"));
    chserMult2 = new QLineSeries;
    chserMult2->setObjectName(QStringLiteral("chserMult2"));
    QPen line(colorFromDesign(kLineColour));
    line.setWidth(2);
    chserMult2->setPen(line);
    chart->addSeries(chserMult2);
    chart->addSeries(chserMult);
    auto* bottom = new QValueAxis;
    bottom->setRange(1, 15);
    bottom->setTitleText(translate("Injection time [ms]"));
    auto* left = new QValueAxis;
    left->setRange(0, 2.5);
    left->setTickCount(6);
    left->setTitleText(translate("Multiplier"));
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    for (QXYSeries* series : {static_cast<QXYSeries*>(chserMult), static_cast<QXYSeries*>(chserMult2)}) {
        series->attachAxis(bottom);
        series->attachAxis(left);
    }
    chartMult = new QChartView(chart, panLineMap);
    chartMult->setObjectName(QStringLiteral("chartMult"));
    chartMult->setGeometry(0, 48, panLineMap->width(), panLineMap->height() - 48);
    chartMult->setFocusPolicy(Qt::ClickFocus);
    chartMult->setCursor(Qt::PointingHandCursor);
    chartMult->show();
    applyLineMap();
}

}  // namespace fulmora
