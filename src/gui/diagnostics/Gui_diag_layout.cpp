// The diagnostics window's controls, drawn for a 1024 x 768 screen; FormCreate fits them to the real
// one. The sliding panel Panel1 carries the element-test half (x below 968), the slide button and
// the error half (from x 1028). Controls on panUnused are never seen; they exist because operations
// read or write them. The pictures come from the program's resources (scripts/draw-pictures).
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_shell_look.h"
#include "gui/kit/Gui_timer.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr std::uint32_t kStackBand = 0x592D00;
constexpr std::uint32_t kStackBandOdd = 0x9D4F00;

constexpr int kPanelTop = 56;
constexpr int kPanelWidth = 1980;
constexpr int kPanelHeight = 603;
constexpr int kDesignPanelLeft = -962;
constexpr int kInjectorLefts[8] = {142, 191, 238, 286, 454, 502, 550, 598};
constexpr int kInjectorTop = 384;
constexpr int kInjectorWidth = 36;
constexpr int kInjectorHeight = 47;

cShapeWidget* makeBand(QWidget* parent, const char* name, const QRect& place, std::uint32_t fill, std::uint32_t pen)
{
    cShapeWidget* band = makeShape(parent, name, place, fill, cShapeWidget::eShape::RoundRect);
    band->setPenColor(colorFromDesign(pen));
    return band;
}

// A speed button: flat, never focused, its caption colour in the palette's button text.
QPushButton* makeSpeedButton(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* button = named(new QPushButton(text, parent), name, place);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    setPixelFont(button, 14, true);
    setColour(button, QPalette::ButtonText, kBlack);
    return button;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    auto* button = named(new QPushButton(QString::fromUtf8(text), parent), name, place);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLineEdit* makeField(QWidget* parent, const char* name, const QRect& place)
{
    auto* field = named(new QLineEdit(QStringLiteral("0"), parent), name, place);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// Delete, Get and Save, top to bottom, under the panel's heading.
constexpr QRect kErrorButtonPlaces[3] = {{10, 36, 120, 40}, {10, 86, 120, 40}, {10, 136, 120, 40}};

// The raised panel beside an error grid that holds its three buttons under the heading "ERRORS";
// low enough in its group that the page button over the half's top right corner leaves it free.
QWidget* makeErrorButtonPanel(QWidget* group, const char* name, const char* headingName)
{
    auto* panel = named(new QFrame(group), name, {780, 60, 140, 186});
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    makeLabel(panel, headingName, designText("ERRORS"), {2, 4, 136, 26}, 16, kYellow, Qt::AlignCenter);
    return panel;
}

QRect injectorPlace(int position, int top, int width, int height)
{
    const int centre = kInjectorLefts[position] + kInjectorWidth / 2;
    return {centre - width / 2, top, width, height};
}

QString indexed(const char* pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

}  // namespace

void TDiagForm::buildLayout()
{
    styleScreenForm(this);
    setWindowTitle(QStringLiteral("KL790S"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    Panel1 = named(new QWidget(this), QStringLiteral("Panel1"), {kDesignPanelLeft, kPanelTop, kPanelWidth, kPanelHeight});
    Panel1->setAutoFillBackground(true);
    setColour(Panel1, QPalette::Window, kNavy);
    buildGasRows(Panel1);
    buildStack(Panel1);
    buildInjectors(Panel1);
    buildControllerBox(Panel1);
    buildOutputTests(Panel1);
    buildDecorations(Panel1);
    btnScroll = makeShadowButton(Panel1, "btnScroll", ">>", {968, 99, 49, 382}, 21);
    buildErrorHalf(Panel1);

    buildHeader();
    buildPreview();
    buildConsole();
    buildUnused();
    buildTimers();
}

void TDiagForm::buildHeader()
{
    auto* strip = makeShape(this, QStringLiteral("Shape1"), {-3, -3, 1032, 48}, kHeaderBlue);
    strip->setBrushStyle(Qt::HorPattern);
    makeLabel(this, "VrLabel1", designText("DIAGNOSTICS"), {260, 0, 480, 44}, 41, kTitle, Qt::AlignCenter);
    HelpDescLL = makeLabel(this, "HelpDescLL", designText("F1 - Help"), {16, 11, 110, 22}, 15, kWhite, Qt::AlignCenter);
    cShadowButton* marker = makeShadowButton(this, "VrShadowButton2", "F6", {140, 3, 64, 41}, 28);
    marker->setToolTip(QString::fromUtf8(designText("DIAGNOSTIC")));
    marker->setFaceColor(colorFromDesign(kMaroon));
    btnPrev = makeShadowButton(this, "btnPrev", "<", {840, 3, 41, 41}, 28);
    ExitDiagBtn = makeShadowButton(this, "ExitDiagBtn", designText("Menu"), {880, 3, 97, 41}, 21);
    panButton = named(new QWidget(this), QStringLiteral("panButton"), {796, 50, 226, 41});
    ErrorCodesBtn = makeShadowButton(panButton, "ErrorCodesBtn", designText(" F8 Error codes"), {0, 0, 226, 41}, 19);
}

void TDiagForm::buildPreview()
{
    PreviewSH = makeShape(this, QStringLiteral("PreviewSH"), {0, 665, 1025, 104}, kHeaderBlue);
    PreviewSH->setPenStyle(Qt::NoPen);
    struct sBox {
        const char* caption;
        const char* name;
        const char* text;
        const char* frame;
        int left;
    };
    const sBox boxes[] = {{designText("RPM"), "PreviewRpmLL", "0000", "PreviewRpmSH", 220},
                          {designText("Inject - Petrol"), "PreviewPetInjLL", "00,00", "PreviewPetInjSH", 335},
                          {designText("Inject - Gas"), "PreviewGasInjLL", "00,00", "PreviewGasInjSH", 450},
                          {designText("Pressure"), "PreviewPressLL", "0,98", "PreviewPressSH", 565},
                          {designText("Lambda"), "PreviewLambdaLL", "0,00", "PreviewLambdaSH", 680},
                          {designText("Lambda 2"), "PreviewLambda2LL", "0,00", "PreviewLambda2SH", 795}};
    QLabel* values[6];
    cShapeWidget* frames[6];
    for (int box = 0; box < 6; ++box) {
        const sBox& setup = boxes[box];
        makeLabel(this, "", setup.caption, {setup.left, 670, 110, 20}, 14, kYellow, Qt::AlignCenter);
        frames[box] = makeShape(this, QString::fromLatin1(setup.frame), {setup.left, 692, 110, 62},
                                kValueBox, cShapeWidget::eShape::RoundRect);
        frames[box]->setPenWidth(2);
        values[box] = makeLabel(this, QString::fromLatin1(setup.name), QString::fromLatin1(setup.text),
                                {setup.left + 4, 696, 102, 54}, 30, kBlack, Qt::AlignCenter);
    }
    PreviewPetInjSH = frames[1];
    PreviewGasInjSH = frames[2];
    PreviewRpmLL = values[0];
    PreviewPetInjLL = values[1];
    PreviewGasInjLL = values[2];
    PreviewPressLL = values[3];
    PreviewLambdaLL = values[4];
    PreviewLambda2LL = values[5];

    ObdSH = makeShape(this, QStringLiteral("ObdSH"), {146, 672, 65, 89}, kGray, cShapeWidget::eShape::RoundRect);
    makeLabel(this, "ShTrimCaption", "ShTrim", {148, 676, 61, 16}, 12, kBlack, Qt::AlignCenter);
    ShTermTrimLL = makeLabel(this, QStringLiteral("ShTermTrimLL"), QStringLiteral("?"), {148, 692, 61, 22}, 15, kBlack,
                             Qt::AlignCenter);
    ShTermTrimLL->setToolTip(QString::fromUtf8(designText("Short Term Trim")));
    makeLabel(this, "LnTrimCaption", "LnTrim", {148, 716, 61, 16}, 12, kBlack, Qt::AlignCenter);
    LnTermTrimLL = makeLabel(this, QStringLiteral("LnTermTrimLL"), QStringLiteral("?"), {148, 732, 61, 22}, 15, kBlack,
                             Qt::AlignCenter);
    LnTermTrimLL->setToolTip(QString::fromUtf8(designText("Long Term Trim")));
}

void TDiagForm::buildConsole()
{
    Panel13 = named(new QWidget(this), QStringLiteral("Panel13"), {915, 682, 105, 66});
    makePicture(Panel13, QStringLiteral("Image3"), "console.png", {0, 0, 105, 66});
    // The lamps sit in the picture's windows: the level row on top, gas left and petrol right of F12.
    for (int lamp = 0; lamp < 6; ++lamp) {
        cShapeWidget* level = makeShape(Panel13, indexed("ConsGasLev%1SH", lamp + 1), {4 + 17 * lamp, 6, 15, 6},
                                        lamp == 0 ? kDarkRed : kDarkGreen);
        level->setPenStyle(Qt::NoPen);
        ConsGasLevSH[std::size_t(lamp)] = level;
    }
    ConsGasLedSH = makeShape(Panel13, QStringLiteral("ConsGasLedSH"), {4, 52, 15, 6}, kDarkGreen);
    ConsGasLedSH->setPenStyle(Qt::NoPen);
    ConsPetLedSH = makeShape(Panel13, QStringLiteral("ConsPetLedSH"), {86, 52, 15, 6}, kDarkRed);
    ConsPetLedSH->setPenStyle(Qt::NoPen);
    ConsoleBtn = makeSpeedButton(Panel13, QStringLiteral("ConsoleBtn"), QStringLiteral("F12"), {27, 34, 50, 25});
}

void TDiagForm::buildGasRows(QWidget* half)
{
    makeLabel(half, "Label1", designText("Test Gas Injectors"), {30, 18, 300, 22}, 16, kYellow, Qt::AlignCenter);
    GasInjTestSH = makeBand(half, "GasInjTestSH", {30, 42, 619, 30}, kNavy, kTeal);
    GasInjTestSH->setBrushStyle(Qt::NoBrush);
    makeLabel(half, "Label2", designText("Gas"), {0, 100, 60, 18}, 14, kYellow, Qt::AlignCenter);
    GasInjBgndSH = makeBand(half, "GasInjBgndSH", {28, 120, 611, 25}, kDarkGreen, kTeal);
    Label13 = makeLabel(half, "Label13", designText("Correction [%]"), {30, 198, 200, 18}, 13, kYellow,
                        Qt::AlignCenter);
    GasInjCorrectionSH = makeBand(half, "GasInjCorrectionSH", {29, 148, 626, 50}, kNavy, kTeal);
    GasInjCorrectionSH->setBrushStyle(Qt::NoBrush);
    for (int position = 0; position < 8; ++position) {
        LpgBtn[position] = makeSpeedButton(half, indexed("Lpg%1Btn", position + 1), QString::number(position + 1),
                                           injectorPlace(position, 45, 36, 24));
        LpgBtn[position]->setToolTip(QStringLiteral("Test sekcji %1 szyny gazowej").arg(position + 1));
        setTag(LpgBtn[position], position + 1);
        GasInjLL[position] = makeLabel(half, indexed("GasInj%1LL", position), QStringLiteral("0,00"),
                                       injectorPlace(position, 123, 46, 19), 13, kYellow, Qt::AlignCenter);
        auto* box = named(new QComboBox(half), indexed("Coeff%1CB", position + 1), injectorPlace(position, 152, 48, 22));
        for (int item = 0; item < kCompensationItems; ++item) box->addItem(QString::number(compensationOfItem(item)));
        box->setCurrentIndex(*itemOfCompensation(0));
        setTag(box, position);
        CoeffCB[position] = box;
        CoeffLinkCK[position] = named(new cMouseUpCheckBox(QString(), half), indexed("CoeffLink%1CK", position + 1),
                                      injectorPlace(position, 176, 18, 18));
        setTag(CoeffLinkCK[position], position);
    }
}

void TDiagForm::buildInjectors(QWidget* half)
{
    Rail1IM = makePicture(half, QStringLiteral("Rail1IM"), "rail.png", {130, 330, 210, 40});
    Rail2IM = makePicture(half, QStringLiteral("Rail2IM"), "rail.png", {442, 330, 210, 40});
    RailTemp1ED = makeField(half, "RailTemp1ED", {210, 338, 50, 22});
    RailTemp2ED = makeField(half, "RailTemp2ED", {522, 338, 50, 22});
    makePicture(half, QStringLiteral("Image2"), "reducer.png", {20, 240, 90, 90});
    ReducerTempED = makeField(half, "ReducerTempED", {40, 334, 50, 22});
    PetRailSH = makeShape(half, QStringLiteral("PetRailSH"), {155, 378, 466, 7}, kOrange);
    PetRailSH->setPenStyle(Qt::NoPen);
    for (int position = 0; position < 8; ++position) {
        const QRect place(kInjectorLefts[position], kInjectorTop, kInjectorWidth, kInjectorHeight);
        InjIM[position] = makePicture(half, indexed("Inj%1IM", position + 1), "injector.png", place);
        BInjIM[position] = makePicture(half, indexed("BInj%1IM", position + 1), "injector-active.png", place);
        BInjIM[position]->hide();
        PetBtn[position] = makeSpeedButton(half, indexed("Pet%1Btn", position + 1), QString::number(position + 1),
                                           place.adjusted(6, 6, -6, -17));
        setTag(PetBtn[position], position + 1);
        PetInjLL[position] = makeLabel(half, indexed("PetInj%1LL", position), QStringLiteral("0,00"),
                                       injectorPlace(position, 435, 46, 19), 13, kYellow, Qt::AlignCenter);
    }
    makeLabel(half, "Label3", designText("Petrol"), {0, 412, 60, 18}, 14, kYellow, Qt::AlignCenter);
    PetInjBgndSH = makeBand(half, "PetInjBgndSH", {28, 432, 611, 25}, kMaroon, kRed);
    PetInjBgndSH->lower();
    GasInjBgndSH->lower();
}

void TDiagForm::buildStack(QWidget* half)
{
    InjBgndSH = makeShape(half, QStringLiteral("InjBgndSH"), {134, 459, 505, 123}, kStackBand);
    InjBgndSH->hide();
    for (int stripe = 0; stripe < 8; ++stripe) {
        CycleSH[stripe] = makeShape(half, indexed("CycleSH%1", stripe), {134, 459, 16, 16},
                                    stripe % 2 == 0 ? kStackBand : kStackBandOdd);
        CycleSH[stripe]->setPenStyle(Qt::NoPen);
        CycleSH[stripe]->hide();
    }
    for (int injector = 0; injector < 8; ++injector) {
        for (int level = 0; level < 5; ++level) {
            cShapeWidget* mark = makeShape(half, QStringLiteral("Inj%1L%2SH").arg(injector).arg(level),
                                           {kInjectorLefts[injector], 459, 14, 14}, kValueBox,
                                           cShapeWidget::eShape::RoundRect);
            mark->hide();
            InjLevelSH[injector][level] = mark;
        }
    }
}

void TDiagForm::buildControllerBox(QWidget* half)
{
    makePicture(half, QStringLiteral("Image_Comp_1"), "controller.png", {700, 10, 120, 90});
    makeShape(half, QStringLiteral("Shape18"), {680, 110, 270, 110}, kValueBox, cShapeWidget::eShape::RoundRect);
    const std::tuple<const char*, const char*, QLabel**> rows[] = {
        {"UptimeLL", designText("Startup time:"), &UptimeLL},
        {"StartupCntLL", designText("Startup No."), &StartupCntLL},
        {"EcuTempLL", designText("ECU temp:"), &EcuTempLL},
        {"Out5VLL", designText("Output 5V"), &Out5VLL}};
    int top = 116;
    for (const auto& [name, caption, label] : rows) {
        makeLabel(half, "", caption, {688, top, 140, 22}, 13, kBlack, Qt::AlignCenter)
            ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        *label = makeLabel(half, QString::fromLatin1(name), QStringLiteral("0"), {830, top, 110, 22}, 13, kBlack,
                           Qt::AlignCenter);
        top += 25;
    }
    ResetEcuBtn = makeShadowButton(half, "ResetEcuBtn", designText("Reset"), {850, 228, 100, 30}, 15);
    TerminalBtn = makeShadowButton(half, "TerminalBtn", designText("Terminal"), {740, 228, 100, 30}, 15);
    TerminalBtn->hide();

    StatsGB = named(new QGroupBox(QString::fromUtf8(designText(" Statistics ")), half), QStringLiteral("StatsGB"),
                    {680, 266, 270, 96});
    setColour(StatsGB, QPalette::WindowText, kYellow);
    makeLabel(StatsGB, "Label20", designText("MIN:"), {130, 18, 60, 18}, 13, kYellow, Qt::AlignCenter);
    makeLabel(StatsGB, "Label21", designText("MAX:"), {200, 18, 60, 18}, 13, kYellow, Qt::AlignCenter);
    // The row heads a pixel smaller than the column heads: "ECU temperature:" is wider than its
    // column at 13 in our font.
    makeLabel(StatsGB, "Label22", designText("Battery voltage:"), {6, 40, 124, 20}, 12, kYellow, Qt::AlignCenter);
    makeLabel(StatsGB, "Label23", designText("ECU temperature:"), {6, 66, 124, 20}, 12, kYellow, Qt::AlignCenter);
    BatteryVoltageMinLL = makeLabel(StatsGB, QStringLiteral("BatteryVoltageMinLL"), QStringLiteral("--"),
                                    {130, 40, 60, 20}, 13, kWhite, Qt::AlignCenter);
    BatteryVoltageMaxLL = makeLabel(StatsGB, QStringLiteral("BatteryVoltageMaxLL"), QStringLiteral("--"),
                                    {200, 40, 60, 20}, 13, kWhite, Qt::AlignCenter);
    EcuTempMinLL = makeLabel(StatsGB, QStringLiteral("EcuTempMinLL"), QStringLiteral("--"), {130, 66, 60, 20}, 13,
                             kWhite, Qt::AlignCenter);
    EcuTempMaxLL = makeLabel(StatsGB, QStringLiteral("EcuTempMaxLL"), QStringLiteral("--"), {200, 66, 60, 20}, 13,
                             kWhite, Qt::AlignCenter);
    StatsSplit = named(new QFrame(half), QStringLiteral("StatsSplit"), {680, 364, 270, 4});
    StatsSplit->setFrameShape(QFrame::HLine);
}

void TDiagForm::buildOutputTests(QWidget* half)
{
    struct sOutput {
        const char* name;
        const char* twin;
        const char* file;
        const char* twinFile;
        QRect place;
        int testId;
        QLabel** picture;
        QLabel** twinPicture;
    };
    const sOutput outputs[] = {
        {"ValveIM", "BValveIM", "valve.png", "valve-marked.png", {690, 420, 56, 60}, kTestValve, &ValveIM, &BValveIM},
        {"ConsoleIM", "BConsoleIM", "test-console.png", "test-console-marked.png", {752, 430, 80, 46}, kTestConsole,
         &ConsoleIM, &BConsoleIM},
        {"Vcc12IM", "BVcc12IM", "vcc12.png", "vcc12-marked.png", {840, 426, 52, 48}, kTestVcc12, &Vcc12IM, &BVcc12IM},
        {"Vcc5IM", "BVcc5IM", "vcc5.png", "vcc5-marked.png", {898, 426, 52, 48}, kTestVcc5, &Vcc5IM, &BVcc5IM}};
    for (const sOutput& output : outputs) {
        *output.picture = makePicture(half, QString::fromLatin1(output.name), output.file, output.place);
        *output.twinPicture = makePicture(half, QString::fromLatin1(output.twin), output.twinFile, output.place);
        (*output.twinPicture)->hide();
        for (QLabel* picture : {*output.picture, *output.twinPicture}) {
            picture->setCursor(Qt::PointingHandCursor);
            setTag(picture, output.testId);
            picture->installEventFilter(this);
        }
    }
    StopTestBtn = makeShadowButton(half, "StopTestBtn", designText("End test"), {760, 500, 130, 32}, 16);
    StopTestBtn->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %2; }")
                                   .arg(colorFromDesign(kNavy).name(), colorFromDesign(kOrange).name()));
}

// Hidden in the layout and shown by nothing: they take no part in the tests.
void TDiagForm::buildDecorations(QWidget* half)
{
    makeLabel(half, "NoActiveTestLL", designText("No active test set"), {690, 540, 260, 20}, 14, kYellow,
              Qt::AlignCenter)->hide();
    for (int position = 0; position < 8; ++position) {
        auto* power = named(new QPushButton(half), indexed("VrPowerButton%1", position + 1),
                            injectorPlace(position, 240, 30, 30));
        power->setCheckable(true);
        power->setFocusPolicy(Qt::NoFocus);
        power->hide();
    }
    makeLabel(half, "PetrolGasLL", designText("PETROL / GAS"), {142, 274, 200, 20}, 14, kYellow,
              Qt::AlignCenter)->hide();
}

void TDiagForm::buildErrorHalf(QWidget* half)
{
    GroupBox9 = named(new QGroupBox(QString::fromUtf8(designText("  ECU errors  ")), half), QStringLiteral("GroupBox9"),
                      {1028, -3, 925, 276});
    setColour(GroupBox9, QPalette::WindowText, kYellow);
    makeLabel(GroupBox9, "Label30", designText(" Status: "), {10, 18, 80, 20}, 14, kYellow, Qt::AlignCenter);
    EcuErrorsLL = makeLabel(GroupBox9, "EcuErrorsLL", designText("no errors"), {90, 18, 400, 20}, 14, kWhite,
                            Qt::AlignCenter);
    EcuErrorsLL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EcuErrorsSG = makeGrid(GroupBox9, "EcuErrorsSG", {10, 42, 760, 224}, 201, {90, 660});
    QWidget* ecuButtons = makeErrorButtonPanel(GroupBox9, "Panel10", "Label5");
    EraseErrorCodesBtn = makeButton(ecuButtons, "EraseErrorCodesBtn", designText("Delete"), kErrorButtonPlaces[0]);
    GetErrorCodesBtn = makeButton(ecuButtons, "GetErrorCodesBtn", designText("Get"), kErrorButtonPlaces[1]);
    SaveEcuErrorsBtn = makeButton(ecuButtons, "SaveEcuErrorsBtn", designText("Save"), kErrorButtonPlaces[2]);

    gbObd = named(new QGroupBox(QString::fromUtf8(designText("  OBD errors  ")), half), QStringLiteral("gbObd"),
                  {1028, 282, 925, 310});
    setColour(gbObd, QPalette::WindowText, kYellow);
    makeLabel(gbObd, "Label31", designText("OBD Status:"), {10, 18, 100, 20}, 14, kYellow, Qt::AlignCenter);
    ObdStatusLL = makeLabel(gbObd, "ObdStatusLL", designText("disconnected"), {110, 18, 400, 20}, 14, kWhite,
                            Qt::AlignCenter);
    ObdStatusLL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DtcListSG = makeGrid(gbObd, "DtcListSG", {10, 42, 760, 258}, 2, {83, 83, 77, 395});
    DtcListSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    FrameSG = makeGrid(gbObd, "FrameSG", {10, 160, 760, 140}, 2, {168, 104, 51, 316});
    FrameSG->hide();
    QWidget* obdButtons = makeErrorButtonPanel(gbObd, "Panel7", "Label4");
    EraseDtcBtn = makeButton(obdButtons, "EraseDtcBtn", designText("Delete"), kErrorButtonPlaces[0]);
    RefreshDtcBtn = makeButton(obdButtons, "RefreshDtcBtn", designText("Get"), kErrorButtonPlaces[1]);
    SaveObdErrorsBtn = makeButton(obdButtons, "SaveObdErrorsBtn", designText("Save"), kErrorButtonPlaces[2]);
}

// Nothing here is ever seen: the panel stays hidden. Its page control decides whether showing the
// window starts the capture timer, and the recorder's controls keep the recorder's settings.
void TDiagForm::buildUnused()
{
    panUnused = named(new QWidget(this), QStringLiteral("panUnused"), {528, 80, 145, 81});
    panUnused->hide();
    const std::pair<const char*, const char*> pageButtons[] = {
        {"ConfigBtn", "F2"}, {"CalibBtn", "F3"}, {"DisplayBtn", "F4"}, {"DataExBtn", "F5"}};
    int left = 0;
    for (const auto& [name, key] : pageButtons) {
        makeShadowButton(panUnused, name, key, {left, 0, 28, 20}, 11);
        left += 30;
    }
    makeShadowButton(panUnused, "DiagBtn", designText(" F7 Elements test"), {0, 22, 70, 20}, 11);
    ObdBtn = makeShadowButton(panUnused, "ObdBtn", designText(" F9 OBD"), {72, 22, 70, 20}, 11);
    DiagPC = named(new QTabWidget(panUnused), QStringLiteral("DiagPC"), {0, 44, 145, 37});
    DiagPC->tabBar()->hide();
    QWidget* errorPage = new QWidget;
    errorPage->setObjectName(QStringLiteral("ErrorCodesTS"));
    DiagTS = new QWidget;
    DiagTS->setObjectName(QStringLiteral("DiagTS"));
    ObdTS = new QWidget;
    ObdTS->setObjectName(QStringLiteral("ObdTS"));
    DiagPC->addTab(errorPage, QString());
    DiagPC->addTab(DiagTS, QString());
    DiagPC->addTab(ObdTS, QString());

    AccuED = makeField(panUnused, "AccuED", {0, 0, 40, 20});
    // The ignition picture and its lit twin over it.
    named(new QLabel(panUnused), QStringLiteral("IgnIM"), {42, 0, 20, 20});
    BIgnIM = named(new QLabel(panUnused), QStringLiteral("BIgnIM"), {42, 0, 20, 20});
    BIgnIM->hide();

    RegGB = named(new QGroupBox(QString::fromUtf8(designText(" Register ")), panUnused), QStringLiteral("RegGB"),
                  {0, 0, 145, 81});
    RegGB->hide();
    RegGetDataBtn = makeButton(RegGB, "RegGetDataBtn", designText("Get Data"), {4, 16, 66, 20});
    RegSaveBtn = makeButton(RegGB, "RegSaveBtn", designText("Save to File"), {74, 16, 66, 20});
    RegMaskED = named(new QLineEdit(QStringLiteral("ff"), RegGB), QStringLiteral("RegMaskED"), {4, 38, 66, 20});
    RegProgressCG = named(new QProgressBar(RegGB), QStringLiteral("RegProgressCG"), {74, 38, 66, 20});
    RegAutoGetCB = named(new cCheckBox(QString::fromUtf8(designText("Auto get")), RegGB), QStringLiteral("RegAutoGetCB"),
                         {4, 60, 45, 18});
    RegAutoSaveCB = named(new cCheckBox(QString::fromUtf8(designText("Auto save")), RegGB), QStringLiteral("RegAutoSaveCB"),
                          {50, 60, 45, 18});
    RegConvertCB = named(new cCheckBox(QString::fromUtf8(designText("Convert")), RegGB), QStringLiteral("RegConvertCB"),
                         {96, 60, 45, 18});
    RegAutoSaveCB->setChecked(true);
    RegConvertCB->setChecked(true);
    for (QWidget* control : std::initializer_list<QWidget*>{RegGetDataBtn, RegSaveBtn, RegMaskED}) control->setEnabled(false);

    DescSB = named(new QScrollArea(panUnused), QStringLiteral("DescSB"), {0, 0, 145, 81});
    DescSB->hide();
    QWidget* descriptions = new QWidget;
    QWidget* heading = named(new QWidget(descriptions), QStringLiteral("Panel5"), {0, 0, 145, 41});
    makeLabel(heading, "Label100", designText("Code:\nModule:"), {4, 0, 52, 41}, 11, kWhite, Qt::AlignCenter)
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DescCMLL = makeLabel(heading, "DescCMLL", "", {58, 0, 85, 41}, 11, kWhite, Qt::AlignCenter);
    DescLL = makeLabel(descriptions, "DescLL", "", {4, 44, 137, 200}, 11, kWhite, Qt::AlignCenter);
    DescLL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DescSB->setWidget(descriptions);
    buildUnusedDecorations();
}

// The rest of the never-shown panel: a clock and the reference areas of the descriptions box.
void TDiagForm::buildUnusedDecorations()
{
    auto* clock = named(new cDigitalClock(panUnused), QStringLiteral("VrClock1"), {64, 0, 80, 20});
    clock->setDigitColors(colorFromDesign(kOrange), colorFromDesign(kNavy));
    named(new QScrollArea(panUnused), QStringLiteral("DtcSB"), {0, 0, 249, 49});
    named(new QWidget(panUnused), QStringLiteral("Panel2"), {0, 50, 145, 31});
}

void TDiagForm::buildTimers()
{
    TestTM = new cTimer(this, 500, true);
    AnimTM = new cTimer(this, 700, false);
    InjCtrlTM = new cTimer(this, 300, false);
    CaptInjTM = new cTimer(this, 1000, false);
    GetInjTM = new cTimer(this, 1000, false);
    RegTM = new cTimer(this, 100, true);
}

}  // namespace fulmora
