// The live display's controls, drawn for a 1024 x 768 screen; FormCreate fits them to the real one.
// Controls are made in stacking order, so value labels lie over their boxes and everything over
// the band. The three containers that are never shown carry all their controls, as do the hidden
// single ones: nothing puts them on the screen, but operations write some of them and a click on
// a button among them still reaches its handler. Hidden widgets are never laid out or painted, so
// they add little to the start-up.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr std::uint32_t kGreen = 0x008000;
// The stored layout starts the line meters' scales and first regions here; creation sets 0.
constexpr double kStoredLineMeterStart = 50;

// The live display's header strip and value boxes draw a wider outline.
cShapeWidget* makeOutlinedShape(QWidget* parent, const char* name, const QRect& place, std::uint32_t fill,
                                cShapeWidget::eShape figure, int penWidth)
{
    cShapeWidget* shape = makeShape(parent, name, place, fill, figure);
    shape->setPenWidth(penWidth);
    return shape;
}

struct sDialSetup {
    const char* name;
    QRect place;
    double maximum;
    int decimals;
    int labels;
    int ticks;
    std::uint8_t percent1;
    std::uint8_t percent2;
    const char* caption;
    sFont captionFont;
};

cAngularMeter* makeDial(QWidget* parent, const sDialSetup& setup)
{
    auto* dial = new cAngularMeter(parent);
    dial->setObjectName(QString::fromLatin1(setup.name));
    dial->setGeometry(setup.place);
    dial->setMaximum(setup.maximum);
    dial->setScale(setup.decimals, setup.labels, setup.ticks);
    dial->setZoneColor(1, colorFromDesign(kYellow));
    dial->setZoneColor(2, colorFromDesign(kLime));
    dial->setPercent1(setup.percent1);
    dial->setPercent2(setup.percent2);
    dial->setNeedleColor(colorFromDesign(kAqua));
    dial->setCenterDotColor(colorFromDesign(kBlack));
    dial->setTicksColor(colorFromDesign(kBlack));
    dial->setLabelColor(colorFromDesign(kAqua));
    dial->setFaceColor(colorFromDesign(kNavy));
    dial->setCaption(QString::fromUtf8(setup.caption));
    QFont font = dial->font();
    font.setPixelSize(setup.captionFont.pixels);
    font.setBold(setup.captionFont.bold);
    dial->setCaptionFont(font);
    dial->setCaptionColor(colorFromDesign(setup.captionFont.colour));
    return dial;
}

struct sLineSetup {
    const char* name;
    QRect place;
    double maximum;
    double step;
    double smallStep;
    int decimals;
    sMeterRegion regions[cLineMeter::kRegionCount];
    double value;
};

cLineMeter* makeLineMeter(QWidget* parent, const sLineSetup& setup)
{
    auto* meter = new cLineMeter(parent);
    meter->setObjectName(QString::fromLatin1(setup.name));
    meter->setGeometry(setup.place);
    meter->setMinimum(kStoredLineMeterStart);
    meter->setMaximum(setup.maximum);
    meter->setSteps(setup.step, setup.smallStep, setup.decimals);
    for (int index = 0; index < cLineMeter::kRegionCount; ++index) meter->setRegion(index, setup.regions[index]);
    meter->setRegionFrom(0, kStoredLineMeterStart);
    meter->setValue(setup.value);
    meter->setMarkerColor(colorFromDesign(kAqua));
    meter->setScaleColor(colorFromDesign(kBlack));
    meter->setLabelColor(colorFromDesign(kAqua));
    meter->setFaceColor(colorFromDesign(kNavy));
    return meter;
}

sMeterRegion region(std::uint32_t colour, double from, double to)
{
    return {from, to, colorFromDesign(colour)};
}

cLedRaster* makeRaster(QWidget* parent, const char* name, const QRect& place, std::uint32_t lit)
{
    auto* raster = new cLedRaster(parent);
    raster->setObjectName(QString::fromLatin1(name));
    raster->setGeometry(place);
    raster->setLitColor(colorFromDesign(lit));
    raster->setUnlitColor(colorFromDesign(kGray));
    return raster;
}

QSlider* makeTrackBar(QWidget* parent, const char* name, const char* hint, const QRect& place)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(place);
    bar->setToolTip(QString::fromUtf8(hint));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colorFromDesign(kHeaderBlue));
    bar->setPalette(palette);
    bar->hide();
    return bar;
}

const sFont kValueFont{49, true, kBlack};
const sFont kBoxCaptionFont{16, true, kBlack};
const sFont kFuelCaptionFont{21, false, kYellow};
const sFont kRawFont{21, true, kGray};
const sFont kEmulFont{19, true, kYellow};

}  // namespace

void TDisplayForm::buildLayout()
{
    styleScreenForm(this);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    PreviewSH = makeOutlinedShape(this, "PreviewSH", {0, 372, 1024, 196}, kSilver, cShapeWidget::eShape::Rectangle, 3);
    PreviewSH->setPenStyle(Qt::NoPen);
    buildMeters();
    buildHeader();
    buildBand();
    buildHiddenContainers();
}

void TDisplayForm::buildHeader()
{
    auto* strip = makeOutlinedShape(this, "Shape4", {0, 0, 1024, 60}, kHeaderBlue, cShapeWidget::eShape::Rectangle, 3);
    strip->setBrushStyle(Qt::HorPattern);
    HelpDescLL = makeLabel(this, "HelpDescLL", designText("F1 - Help"), {8, 18, 110, 24}, {15, true, kWhite},
                           Qt::AlignRight);
    cShadowButton* marker = makeShadowButton(this, "VrShadowButton4", "F4", {130, 6, 64, 48}, 28);
    marker->setToolTip(QString::fromUtf8(designText("VISUALISATION")));
    marker->setFaceColor(colorFromDesign(0x000080));
    setTag(marker, 1);
    makeLabel(this, "VrLabel1", designText("VISUALISATION"), {210, 4, 480, 52}, {41, true, kTitle}, Qt::AlignLeft);
    btnPrev = makeShadowButton(this, "btnPrev", "<", {780, 6, 64, 48}, 28);
    ExitBtn = makeShadowButton(this, "ExitBtn", designText("Menu"), {852, 6, 92, 48}, 21);
    btnNext = makeShadowButton(this, "btnNext", ">", {952, 6, 64, 48}, 28);
}

void TDisplayForm::buildMeters()
{
    angmPress = makeDial(this, {"angmPress", {20, 66, 300, 236}, 3, 1, 6, 12, 50, 16, designText("Pressure [bar]"),
                                {21, true, kYellow}});
    makeShape(this, "Shape9", {276, 306, 84, 60}, kValueBox, cShapeWidget::eShape::RoundRect);
    RpmAM = makeDial(this, {"RpmAM", {362, 66, 300, 236}, 8, 0, 8, 80, 20, 20, designText("RPM"), {27, false, kYellow}});
    Shape2 = makeShape(this, "Shape2", {412, 306, 200, 60}, kPaleCream, cShapeWidget::eShape::RoundRect);
    makeShape(this, "Shape3", {70, 306, 200, 60}, kValueBox, cShapeWidget::eShape::RoundRect);
    PressLL = makeLabel(this, "PressLL", QStringLiteral("00,00"), {76, 310, 188, 52}, kValueFont, Qt::AlignRight);
    RpmLL = makeLabel(this, "RpmLL", QStringLiteral("0"), {418, 310, 188, 52}, kValueFont, Qt::AlignCenter);
    RpmLL->setAutoFillBackground(true);
    QPalette cream = RpmLL->palette();
    cream.setColor(QPalette::Window, colorFromDesign(kPaleCream));
    RpmLL->setPalette(cream);
    // Two pixels below the design's size: in our font "MAP= 0.0" is wider than the box at 16.
    MapLL = makeLabel(this, "MapLL", QStringLiteral("MAP= 1,0"), {278, 308, 80, 28}, {14, true, kRed}, Qt::AlignCenter);
    RedPressLL = makeLabel(this, "RedPressLL", QStringLiteral("red= 1,0"), {278, 336, 80, 28}, {14, true, kGreen},
                           Qt::AlignCenter);
    MapLL->hide();
    RedPressLL->hide();
    RawRpmLL = makeLabel(this, "RawRpmLL", QStringLiteral("0"), {620, 250, 60, 26}, kRawFont, Qt::AlignCenter);
    RawGasPressLL = makeLabel(this, "RawGasPressLL", QStringLiteral("0"), {250, 250, 60, 26}, kRawFont,
                              Qt::AlignCenter);
    RawRpmSyncLL = makeLabel(this, "RawRpmSyncLL", QStringLiteral("sync"), {620, 276, 60, 26}, kRawFont,
                             Qt::AlignCenter);
    makeLabel(this, "Label1", "x1000", {570, 236, 90, 30}, {27, false, kYellow}, Qt::AlignCenter);
    labRawGasPress = makeLabel(this, "labRawGasPress", QStringLiteral("Emul"), {276, 270, 84, 26}, kEmulFont,
                               Qt::AlignCenter);
    btnRawGasPressLL = new QPushButton(QString::fromUtf8(designText("Change")), this);
    btnRawGasPressLL->setObjectName(QStringLiteral("btnRawGasPressLL"));
    btnRawGasPressLL->setGeometry(276, 240, 84, 28);

    angmReducerTemp = makeDial(this, {"angmReducerTemp", {704, 66, 300, 236}, 120, 0, 6, 12, 30, 70,
                                      designText("T.reducer [\u00B0C]"), {24, true, kYellow}});
    makeShape(this, "Shape8", {754, 306, 200, 60}, kValueBox, cShapeWidget::eShape::RoundRect);
    ReducerTempLL = makeLabel(this, "ReducerTempLL", QStringLiteral("000\u00B0C"), {760, 310, 188, 52}, kValueFont,
                              Qt::AlignRight);
    RailTempLM = makeLineMeter(this, {"RailTempLM", {664, 318, 84, 48}, 120, 20, 10, 0,
                                      {region(kYellow, 0, 30), region(kLime, 30, 120), region(kLime, 120, 140)}, 70});
    // As MapLL: at the design's 16 the caption is wider than the meter it heads. Its brackets reach
    // a little higher and lower than the meter's gap leaves, so it takes two pixels of the empty foot
    // of the dial above.
    LabelTgas = makeLabel(this, "LabelTgas", designText("T.gas [\u00B0C]"), {664, 300, 84, 18}, {14, true, kYellow},
                          Qt::AlignCenter);
    RawRailTempLL = makeLabel(this, "RawRailTempLL", QStringLiteral("0"), {960, 250, 56, 26}, kRawFont,
                              Qt::AlignCenter);
    labRawRailTemp = makeLabel(this, "labRawRailTemp", QStringLiteral("Emul"), {960, 306, 56, 26}, kEmulFont,
                               Qt::AlignCenter);
    btnRawRailTempLL = new QPushButton(QString::fromUtf8(designText("Change")), this);
    btnRawRailTempLL->setObjectName(QStringLiteral("btnRawRailTempLL"));
    btnRawRailTempLL->setGeometry(960, 334, 56, 28);

    setTag(RawRpmLL, 1);
    setTag(RawRpmSyncLL, 2);
    setTag(RawRailTempLL, 4);
    for (QObject* control : std::initializer_list<QObject*>{RawGasPressLL, labRawGasPress, btnRawGasPressLL, labRawRailTemp})
        setTag(control, 8);
    setTag(btnRawRailTempLL, 4);
    for (QWidget* hidden : std::initializer_list<QWidget*>{RawRpmLL, RawGasPressLL, RawRpmSyncLL, labRawGasPress,
                                                           btnRawGasPressLL, RailTempLM, LabelTgas, RawRailTempLL,
                                                           labRawRailTemp, btnRawRailTempLL})
        hidden->hide();
}

void TDisplayForm::buildBand()
{
    makeShape(this, "Shape5", {8, 380, 180, 180}, kValueBox, cShapeWidget::eShape::RoundRect);
    makeLabel(this, "LabelTECU", designText("ECU temperature [\u00B0C]"), {12, 384, 172, 44}, kBoxCaptionFont,
              Qt::AlignCenter)
        ->setWordWrap(true);
    EcuTempLL = makeLabel(this, "EcuTempLL", QStringLiteral("000"), {12, 428, 172, 30}, kBoxCaptionFont,
                          Qt::AlignCenter);
    makeLabel(this, "LabelAccu", designText("Battery voltage [V]"), {12, 468, 172, 44}, kBoxCaptionFont,
              Qt::AlignCenter)
        ->setWordWrap(true);
    AccuLL = makeLabel(this, "AccuLL", QStringLiteral("00,0"), {12, 514, 172, 30}, kBoxCaptionFont, Qt::AlignCenter);

    makeLabel(this, "LabelPetrol", designText("Petrol"), {354, 378, 150, 26}, kFuelCaptionFont, Qt::AlignCenter);
    PetInjSH = makeOutlinedShape(this, "PetInjSH", {354, 406, 150, 64}, kValueBox, cShapeWidget::eShape::RoundRect, 2);
    makeLabel(this, "LabelGas", designText("Gas"), {354, 472, 150, 26}, kFuelCaptionFont, Qt::AlignCenter);
    GasInjSH = makeOutlinedShape(this, "GasInjSH", {354, 500, 150, 64}, kValueBox, cShapeWidget::eShape::RoundRect, 2);
    PetInjLL = makeLabel(this, "PetInjLL", QStringLiteral("00,00"), {360, 410, 138, 56}, kValueFont, Qt::AlignRight);
    GasInjLL = makeLabel(this, "GasInjLL", QStringLiteral("00,00"), {360, 504, 138, 56}, kValueFont, Qt::AlignRight);

    ObdSH = makeOutlinedShape(this, "ObdSH", {196, 380, 150, 180}, kGray, cShapeWidget::eShape::RoundRect, 2);
    makeLabel(this, "LabelShTrim", "ShTrim", {204, 390, 134, 24}, kBoxCaptionFont, Qt::AlignCenter)
        ->setToolTip(QString::fromUtf8(designText("Short Term Trim")));
    makeLabel(this, "LabelLnTrim", "LnTrim", {204, 468, 134, 24}, kBoxCaptionFont, Qt::AlignCenter)
        ->setToolTip(QString::fromUtf8(designText("Long Term Trim")));
    LnTermTrimLL = makeLabel(this, "LnTermTrimLL", QStringLiteral("?"), {204, 496, 134, 32}, kBoxCaptionFont,
                             Qt::AlignCenter);
    LnTermTrimLL->setToolTip(QString::fromUtf8(designText("Long Term Trim")));
    ShTermTrimLL = makeLabel(this, "ShTermTrimLL", QStringLiteral("?"), {204, 418, 134, 32}, kBoxCaptionFont,
                             Qt::AlignCenter);
    ShTermTrimLL->setToolTip(QString::fromUtf8(designText("Short Term Trim")));

    makeOutlinedShape(this, "Shape6", {512, 500, 150, 64}, kValueBox, cShapeWidget::eShape::RoundRect, 2);
    Lambda2LL = makeLabel(this, "Lambda2LL", QStringLiteral("0,00"), {518, 504, 138, 56}, kValueFont, Qt::AlignCenter);
    Shape14 = makeOutlinedShape(this, "Shape14", {512, 406, 150, 64}, kValueBox, cShapeWidget::eShape::RoundRect, 2);
    LambdaLL = makeLabel(this, "LambdaLL", QStringLiteral("0,00"), {518, 410, 138, 56}, kValueFont, Qt::AlignCenter);
    LabelLambda1 = makeLabel(this, "LabelLambda1", designText("Lambda"), {512, 378, 150, 26}, kFuelCaptionFont,
                             Qt::AlignCenter);
    LabelLambda2 = makeLabel(this, "LabelLambda2", designText("Lambda 2"), {512, 472, 150, 26}, kFuelCaptionFont,
                             Qt::AlignCenter);

    LambdaCH = new cLambdaChart(this);
    LambdaCH->setObjectName(QStringLiteral("LambdaCH"));
    LambdaCH->setGeometry(0, 572, 1024, 196);

    auto* console = new QWidget(this);
    console->setObjectName(QStringLiteral("Panel1"));
    console->setGeometry(680, 380, 336, 184);
    buildConsole(console);
}

// The driver's fuel switch console: six gas-level lamps in a row on top, the gas lamp lower left,
// the petrol lamp lower right and the push button between them.
void TDisplayForm::buildConsole(QWidget* panel)
{
    auto* body = makeOutlinedShape(panel, "Image1", panel->rect(), kConsoleBody, cShapeWidget::eShape::RoundRect, 2);
    body->setPenColor(colorFromDesign(kSilver));
    for (int lamp = 0; lamp < 6; ++lamp) {
        const QByteArray name = "ConsGasLev" + QByteArray::number(lamp + 1) + "SH";
        ConsGasLevSH[lamp] = makeShape(panel, name.constData(), {34 + lamp * 46, 22, 36, 16},
                                       lamp == 0 ? kDarkRed : kDarkGreen);
        ConsGasLevSH[lamp]->setPenStyle(Qt::NoPen);
    }
    ConsPetLedSH = makeShape(panel, "ConsPetLedSH", {260, 128, 36, 16}, kDarkRed);
    ConsGasLedSH = makeShape(panel, "ConsGasLedSH", {40, 128, 36, 16}, kDarkGreen);
    ConsPetLedSH->setPenStyle(Qt::NoPen);
    ConsGasLedSH->setPenStyle(Qt::NoPen);
    ConsoleBtn = new cDemoButton(QStringLiteral("F12"), panel);
    ConsoleBtn->setObjectName(QStringLiteral("ConsoleBtn"));
    ConsoleBtn->setGeometry(118, 96, 100, 64);
    ConsoleBtn->setFaceColor(colorFromDesign(kGray));
    ConsoleBtn->setTextColors(colorFromDesign(kSilver), colorFromDesign(kWhite));
    ConsoleBtn->setCursor(Qt::PointingHandCursor);
    setPixelFont(ConsoleBtn, 16, true);
}

void TDisplayForm::buildHiddenContainers()
{
    buildStatusGroup();
    buildUnusedPanel();
    buildPidsPanel();
    buildHiddenSingles();
}

void TDisplayForm::buildStatusGroup()
{
    auto* statusGB = new QGroupBox(this);
    statusGB->setObjectName(QStringLiteral("statusGB"));
    statusGB->setFlat(true);
    statusGB->setGeometry(8, 380, 340, 180);
    Fstatus2VrR = makeRaster(statusGB, "Fstatus2VrR", {8, 8, 320, 16}, kRed);
    Fstatus1VrR = makeRaster(statusGB, "Fstatus1VrR", {8, 28, 320, 16}, kLime);
    // One caption over each cell of status2VrR and under each cell of status1VrR.
    const sFont captionFont{11, true, kYellow};
    const char* status2Captions[] = {"GasLev", "Perr", "Agent", "tpFul", "tgLg", "KEY", "RPMmn", "RPMmx"};
    for (int cell = 0; cell < 8; ++cell) {
        const QByteArray name = "status2LL" + QByteArray::number(cell + 1);
        makeLabel(statusGB, name.constData(), QString::fromLatin1(status2Captions[cell]), {8 + 40 * cell, 48, 40, 16},
                  captionFont, Qt::AlignCenter);
    }
    // The two status captions keep the runs of blanks that the grapher feed's header copies.
    status2LL = makeLabel(statusGB, "status2LL",
                          QStringLiteral("GasLev   Perr    Agent   tpFul    tgLg    KEY RPMmn RPMmx"),
                          {8, 48, 320, 16}, captionFont, Qt::AlignCenter);
    status2VrR = makeRaster(statusGB, "status2VrR", {8, 66, 320, 16}, kRed);
    status1VrR = makeRaster(statusGB, "status1VrR", {8, 86, 320, 16}, kLime);
    const char* status1Captions[] = {"tp", "Tg", "Tred", "Tecu", "time", "RPM", "EZ", "Starter"};
    for (int cell = 7; cell >= 0; --cell) {
        const QByteArray name = "status1LL" + QByteArray::number(cell + 1);
        makeLabel(statusGB, name.constData(), QString::fromLatin1(status1Captions[cell]), {8 + 40 * cell, 104, 40, 16},
                  captionFont, Qt::AlignCenter);
    }
    status1LL = makeLabel(statusGB, "status1LL",
                          QStringLiteral("    tp       Tg      Tred     Tecu    time    RPM     EZ    Starter"),
                          {8, 104, 320, 16}, captionFont, Qt::AlignCenter);
    status2LL->hide();
    status1LL->hide();
    EZFasePBar = new cPhaseGauge(statusGB);
    EZFasePBar->setObjectName(QStringLiteral("EZFasePBar"));
    EZFasePBar->setGeometry(8, 126, 320, 20);
    EZFasePBar->setForeColor(colorFromDesign(kLime));
    EZFasePBar->setBackColor(colorFromDesign(kGray));
    EZFasePBar->setTextColor(colorFromDesign(kYellow));
    makeLabel(statusGB, "EZFaseLL", designText("Heating up"), {8, 150, 200, 20}, {12, true, kYellow},
              Qt::AlignLeft);
    statusGB->hide();
}

void TDisplayForm::buildUnusedPanel()
{
    auto* panUnused = new QWidget(this);
    panUnused->setObjectName(QStringLiteral("panUnused"));
    panUnused->setGeometry(0, 60, 1024, 300);
    TpsLM = makeLineMeter(panUnused, {"TpsLM", {8, 8, 200, 48}, 5, 1, 0.5, 1,
                                      {region(kYellow, 0, 0.5), region(kLime, 0.5, 1.5), region(kYellow, 1.5, 5)}, 1.2});
    LabelTPS = makeLabel(panUnused, "LabelTPS", designText("TPS [V]"), {8, 60, 200, 26}, {21, true, kYellow},
                         Qt::AlignCenter);
    Shape1 = makeShape(panUnused, "Shape1", {4, 86, 208, 64}, kValueBox, cShapeWidget::eShape::RoundRect);
    TpsLL = makeLabel(panUnused, "TpsLL", QStringLiteral("00,00"), {8, 90, 200, 56}, kValueFont, Qt::AlignRight);
    GrapherBtn = makeShadowButton(panUnused, "GrapherBtn", designText("   F7  Osciloscope"), {756, 60, 208, 48}, 21);
    GrapherBtn->setFaceColor(colorFromDesign(kBlack));
    auto* clock = new cDigitalClock(panUnused);
    clock->setObjectName(QStringLiteral("VrClock1"));
    clock->setGeometry(756, 116, 100, 24);
    clock->setDigitColors(colorFromDesign(kOrange), colorFromDesign(kNavy));
    setPixelFont(clock, 20, true);
    // The screen buttons, each with its screen's name as the hint.
    const struct {
        const char* name;
        const char* key;
        const char* hint;
        cShadowButton** button;
    } screens[] = {{"CalibBtn", "F3", designText("CALIBRATION"), &CalibBtn},
                   {"ConfigBtn", "F2", designText("CONFIGURATION"), &ConfigBtn},
                   {"DataExBtn", "F5", designText("DATA TRANSFER"), &DataExBtn},
                   {"DiagBtn", "F6", designText("DIAGNOSTIC"), &DiagBtn}};
    const int lefts[] = {80, 8, 152, 224};
    for (int index = 0; index < 4; ++index) {
        const auto& screen = screens[index];
        *screen.button = makeShadowButton(panUnused, screen.name, screen.key, {lefts[index], 228, 64, 48}, 28);
        (*screen.button)->setToolTip(QString::fromUtf8(screen.hint));
    }
    for (cShadowButton* button : {CalibBtn, DataExBtn, DiagBtn}) setTag(button, 1);
    buildUnusedCapture(panUnused);
    makeLabel(panUnused, "LabelPress", designText("Pressure [bar]"), {540, 0, 200, 24}, {21, true, kYellow},
              Qt::AlignCenter);
    PressLM = makeLineMeter(panUnused, {"PressLM", {540, 24, 200, 44}, 3, 0.5, 0.25, 1,
                                        {region(kLime, 0, 1.5), region(kRed, 1.5, 2), region(kYellow, 2, 3)}, 1.6});
    ReducerTempLM = makeLineMeter(panUnused, {"ReducerTempLM", {540, 96, 200, 44}, 120, 20, 10, 0,
                                              {region(kYellow, 0, 30), region(kLime, 30, 120), region(kLime, 120, 140)}, 70});
    makeLabel(panUnused, "Label8", designText("Temperature"), {540, 72, 200, 24}, {21, true, kYellow}, Qt::AlignCenter);
    makeLabel(panUnused, "LabelTreducer", designText("T.reducer [\u00B0C]"), {540, 140, 200, 20},
              {20, true, kYellow}, Qt::AlignCenter);
    Preview2SH = makeOutlinedShape(panUnused, "Preview2SH", {0, 160, 1024, 60}, kHeaderBlue,
                                   cShapeWidget::eShape::Rectangle, 3);
    Shape7 = makeShape(panUnused, "Shape7", {756, 4, 208, 48}, kValueBox, cShapeWidget::eShape::RoundRect);
    RailTempLL = makeLabel(panUnused, "RailTempLL", QStringLiteral("000\u00B0C"), {760, 8, 200, 40}, {24, true, kBlack},
                           Qt::AlignRight);
    buildNavigator(panUnused);
    TempoVrTB = makeTrackBar(panUnused, "TempoVrTB", designText("Tempo"), {230, 50, 280, 24});
    TempoVrTB->setMaximum(250);
    TempoVrTB->setValue(130);
    VrTrackBar2 = makeTrackBar(panUnused, "VrTrackBar2", designText("Position"), {230, 80, 280, 24});
    VrTrackBar2->setEnabled(false);
    panUnused->hide();
}

// The window's copy of the main window's capture group.
void TDisplayForm::buildUnusedCapture(QWidget* panUnused)
{
    StatsSH = makeShape(panUnused, "StatsSH", {220, 8, 300, 140}, kHeaderBlue, cShapeWidget::eShape::RoundRect);
    PhaseLL = makeLabel(panUnused, "PhaseLL", designText("Phase: 0"), {230, 16, 150, 24}, kBoxCaptionFont,
                        Qt::AlignLeft);
    DurationLL = makeLabel(panUnused, "DurationLL", QStringLiteral("00:00:00"), {380, 16, 130, 24}, kBoxCaptionFont,
                           Qt::AlignRight);
    makeLabel(panUnused, "Label2", designText("F7 Capture to file"), {230, 110, 200, 30}, {21, true, kBlack},
              Qt::AlignLeft);
    btnCapture = makeShadowButton(panUnused, "btnCapture", designText("Capture"), {430, 108, 84, 34}, 16);
    btnStop = makeShadowButton(panUnused, "btnStop", designText("Stop"), {430, 108, 84, 34}, 16);
}

// A media navigator of which only the stop and record buttons are there; hidden as well. Their
// marks are characters: a style's icons would be looked up in the icon theme at start-up.
void TDisplayForm::buildNavigator(QWidget* panUnused)
{
    VrNavigator1 = new QWidget(panUnused);
    VrNavigator1->setObjectName(QStringLiteral("VrNavigator1"));
    VrNavigator1->setGeometry(868, 116, 96, 32);
    const std::pair<const char*, char16_t> buttons[] = {{"Stop", u'\u25A0'}, {"Record", u'\u25CF'}};
    int left = 0;
    for (const auto& [name, mark] : buttons) {
        auto* button = new QToolButton(VrNavigator1);
        button->setObjectName(QStringLiteral("VrNavigator1") + QLatin1String(name));
        button->setGeometry(left, 0, 48, 32);
        button->setText(QString(QChar(mark)));
        left += 48;
    }
    VrNavigator1->hide();
}

void TDisplayForm::buildPidsPanel()
{
    auto* panPids = new QWidget(this);
    panPids->setObjectName(QStringLiteral("PanPids"));
    panPids->setGeometry(8, 380, 340, 90);
    const sFont formFont{11, false, kBlack};
    makeLabel(panPids, "Label3", designText("Fuel pressure"), {8, 4, 180, 24}, formFont, Qt::AlignLeft);
    makeLabel(panPids, "Label4", designText("Vehicle speed"), {8, 32, 180, 24}, formFont, Qt::AlignLeft);
    makeLabel(panPids, "Label5", designText("Throttle position"), {8, 60, 180, 24}, formFont, Qt::AlignLeft);
    Label6 = makeLabel(panPids, "Label6", QStringLiteral("?"), {200, 4, 120, 24}, formFont, Qt::AlignCenter);
    Label7 = makeLabel(panPids, "Label7", QStringLiteral("?"), {200, 32, 120, 24}, formFont, Qt::AlignCenter);
    Label9 = makeLabel(panPids, "Label9", QStringLiteral("?"), {200, 60, 120, 24}, formFont, Qt::AlignCenter);
    panPids->hide();
}

// Single controls that the layout keeps hidden and nothing shows.
void TDisplayForm::buildHiddenSingles()
{
    for (const auto& [name, top] : {std::pair{"petInjStatusVrR", 458}, std::pair{"gasInjStatusVrR", 552}}) {
        cLedRaster* raster = makeRaster(this, name, {362, top, 134, 10}, kLime);
        raster->setUnlitColor(colorFromDesign(kGreen));
        raster->hide();
    }
    btnCheckEmul = new QPushButton(QString::fromUtf8(designText("Check Emul")), this);
    btnCheckEmul->setObjectName(QStringLiteral("btnCheckEmul"));
    btnCheckEmul->setGeometry(8, 306, 60, 28);
    btnCheckEmul->hide();
    auto* memo = new QPlainTextEdit(QStringLiteral("memoDebug"), this);
    memo->setObjectName(QStringLiteral("memoDebug"));
    memo->setGeometry(8, 580, 180, 60);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->hide();
}

}  // namespace fulmora
