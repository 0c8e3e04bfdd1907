// The configuration window's controls, placed in design units of a 1024 x 768 screen; creation
// scales them to the real screen. Names and texts are the designs'; texts are design texts that
// creation translates, and the lists the refresh fills start empty so a language change never puts
// design items back over them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "gui/config/Gui_config.h"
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

constexpr int kLedSpinMax = 255;

// The configuration screen's buttons: black face, orange text, in the window's font.
cShadowButton* makeBlackButton(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    cShadowButton* button = makeShadowButton(parent, name, text, place);
    button->setFaceColor(colorFromDesign(kBlack));
    setColour(button, QPalette::ButtonText, kOrange);
    return button;
}

}  // namespace

void TConfigForm::buildLayout()
{
    styleScreenForm(this);
    QPalette look = palette();
    look.setColor(QPalette::WindowText, colorFromDesign(kYellow));
    look.setColor(QPalette::Base, colorFromDesign(kValueBox));
    look.setColor(QPalette::Button, colorFromDesign(kValueBox));
    look.setColor(QPalette::Text, Qt::black);
    look.setColor(QPalette::ButtonText, Qt::black);
    setPalette(look);

    buildTopStrip();
    buildConnectionAndEngine();
    buildInjectorAndLambda();
    buildReducerAndRpm();
    buildGasLevel();
    buildBuzzer();
    buildHiddenPanel();

    // Left on the window but off by their own flag; the lead-phase read test uses them.
    Memo1 = named(new QPlainTextEdit(QStringLiteral("Memo1"), this), "Memo1", {500, 600, 200, 100});
    Memo1->hide();
    Button1 = named(new QPushButton(QStringLiteral("Button1"), this), "Button1", {710, 600, 75, 25});
    Button1->hide();
    Button2 = named(new QPushButton(QStringLiteral("Button2"), this), "Button2", {710, 630, 75, 25});
    Button2->hide();

    ReconnectTM = new cTimer(this, 500, false);
    ReconnectTM->setObjectName(QStringLiteral("ReconnectTM"));
}

void TConfigForm::buildTopStrip()
{
    Shape1 = makeShape(this, "Shape1", {0, 0, 1024, 48}, kHeaderBlue);
    Shape1->setBrushStyle(Qt::HorPattern);
    VrLabel1 = makeLabel(this, "VrLabel1", designText("CONFIGURATION"), {16, 6, 500, 36});
    QFont title = VrLabel1->font();
    title.setBold(true);
    title.setPixelSize(28);
    VrLabel1->setFont(title);
    setTextColour(VrLabel1, kTitle);
    ConfigBtn = makeBlackButton(this, "ConfigBtn", "F2", {760, 4, 60, 40});
    ConfigBtn->setToolTip(designText("CONFIGURATION"));
    ConfigBtn->setFaceColor(colorFromDesign(kMaroon));
    btnPrev = makeBlackButton(this, "btnPrev", "<", {830, 4, 40, 40});
    btnPrev->hide();
    ExitCtrlBtn = makeBlackButton(this, "ExitCtrlBtn", designText("Menu"), {880, 4, 80, 40});
    btnNext = makeBlackButton(this, "btnNext", ">", {970, 4, 40, 40});
}

void TConfigForm::buildConnectionAndEngine()
{
    GroupBox10 = makeGroup(this, "GroupBox10", designText(" Connection "), {13, 56, 461, 198});
    makeLabel(GroupBox10, "Label3", designText("Connect via:"), {10, 24, 150, 24});
    EcuIFaceCB = makeList(GroupBox10, "EcuIFaceCB", {}, {170, 22, 280, 28});
    makeLabel(GroupBox10, "Label22", designText("OBD type:"), {10, 58, 150, 24});
    // The adapter types are the designs' own items, so the options page and the language change
    // find them whether or not creation has run.
    ObdTypeCB = makeList(GroupBox10, "ObdTypeCB",
                         {designText("Corvan"), designText("Rudoroz"), designText("Velmar elm327"), designText("Velmar bluetooth")},
                         {170, 56, 280, 28});
    makeLabel(GroupBox10, "Label23", designText("OBD port:"), {10, 92, 150, 24});
    ObdIFaceCB = makeList(GroupBox10, "ObdIFaceCB", {}, {170, 90, 280, 28});
    ObdModeLL = makeLabel(GroupBox10, "ObdModeLL", designText("OBD mode:"), {10, 126, 150, 24});
    ObdModeCB = makeList(GroupBox10, "ObdModeCB", {designText("normal"), designText("Jaw Marelli")},
                         {170, 124, 280, 28});
    ObdLogLL = makeLabel(GroupBox10, "ObdLogLL", designText("OBD log:"), {10, 160, 150, 24});
    ObdLogCB = makeList(GroupBox10, "ObdLogCB", {designText("disabled"), designText("enabled")}, {170, 158, 280, 28});
    for (QWidget* control : std::initializer_list<QWidget*>{ObdModeLL, ObdModeCB, ObdLogLL, ObdLogCB}) {
        control->setEnabled(false);
    }

    GroupBox9 = makeGroup(this, "GroupBox9", designText(" Fuel type "), {12, 262, 461, 62});
    FuelTypeCB = makeList(GroupBox9, "FuelTypeCB", {"LPG", "CNG"}, {170, 22, 280, 28});

    GroupBox4 = makeGroup(this, "GroupBox4", designText(" Engine "), {12, 333, 461, 168});
    makeLabel(GroupBox4, "Label5", designText("Displacement [ccm]:"), {10, 24, 150, 24});
    DisplacementED = makeEdit(GroupBox4, "DisplacementED", {170, 22, 100, 28});
    DisplacementED->setMaxLength(4);
    TurbochargedCK = named(new cCheckBox(designText("Turbocharged"), GroupBox4), "TurbochargedCK", {10, 58, 440, 24});
    InvertedPolarityCK = named(new cCheckBox(designText("Petrol injectors plus(+) control"), GroupBox4),
                               "InvertedPolarityCK", {10, 88, 440, 24});
    InjTypeDescLL = makeLabel(GroupBox4, "InjTypeDescLL", designText("Injection type:"), {10, 126, 150, 24});
    InjTypeDescLL->hide();
    InjTypeCB = makeList(GroupBox4, "InjTypeCB",
                         {designText("Sequential"), designText("Grouped"), designText("Simultaneous")},
                         {170, 124, 280, 28});
}

void TConfigForm::buildInjectorAndLambda()
{
    GroupBox8 = makeGroup(this, "GroupBox8", designText(" Injector "), {12, 508, 462, 178});
    makeLabel(GroupBox8, "Label12", designText("Injector rail:"), {10, 24, 150, 24});
    RailTypeCB = makeList(GroupBox8, "RailTypeCB", {}, {170, 22, 280, 28});
    InjRevCB = makeList(GroupBox8, "InjRevCB", {}, {170, 56, 280, 28});
    InjRevCB->hide();
    // Below the lead phase, so a CNG installation's extra row covers nothing. Two lines beside its
    // list, as the caption is wider than the column of captions in our font.
    Label13 = makeLabel(GroupBox8, "Label13", designText("Gas temperature sensor type"), {10, 136, 150, 36});
    Label13->setWordWrap(true);
    Label13->hide();
    RailTempSensorTypeCB = makeList(GroupBox8, "RailTempSensorTypeCB",
                                    {designText("KTY83-110"), designText("Thermistor 4K7"), designText("Thermistor 2K2")},
                                    {170, 140, 280, 28});
    RailTempSensorTypeCB->hide();
    // Wider than the design's 212, up to the list: our font runs wider than the design's.
    lbLeadInjectionPhase =
        makeLabel(GroupBox8, "lbLeadInjectionPhase", designText("Anticipates injection sequence"), {16, 109, 375, 21});
    cbLeadInjectionPhase = makeList(GroupBox8, "cbLeadInjectionPhase", {"0", "1", "2"}, {399, 102, 47, 29});

    GroupBox3 = makeGroup(this, "GroupBox3", designText(" Lambda probe type "), {12, 691, 462, 59});
    LambdaTypeCB = makeList(GroupBox3, "LambdaTypeCB",
                            {designText("0 - 1V"), designText("0 - 5V"), designText("1 - 0V"), designText("5 - 0V"),
                         designText("0,8 - 1,6V"), designText("wide-band"), designText("no probe")},
                            {170, 22, 280, 28});
}

void TConfigForm::buildReducerAndRpm()
{
    GroupBox7 = makeGroup(this, "GroupBox7", designText(" Reducer "), {487, 57, 525, 171});
    makeLabel(GroupBox7, "Label14", designText("Temperature sensor type:"), {10, 24, 200, 24});
    ReducerTempSensorTypeCB = makeList(GroupBox7, "ReducerTempSensorTypeCB",
                                       {designText("KTY83-110"), designText("Thermistor 4K7"), designText("Thermistor 2K2")},
                                       {220, 22, 200, 28});
    ReducerTempED = makeEdit(GroupBox7, "ReducerTempED", {430, 22, 85, 28});
    ReducerTempED->setReadOnly(true);
    PressSensorDescLL = makeLabel(GroupBox7, "PressSensorDescLL", designText("Pressure sensor connection:"),
                                  {10, 58, 200, 24});
    PressSensorTypeCB = makeList(GroupBox7, "PressSensorTypeCB",
                                 {designText("to manifold"), designText("to atmosphere")},
                                 {220, 56, 200, 28});
    PressSensorConnCB = makeList(GroupBox7, "PressSensorConnCB", {designText("connected"), designText("disconnected ")},
                                 {220, 90, 200, 28});
    PressSensorConnCB->hide();
    panTemp = named(new QWidget(GroupBox7), "panTemp", {10, 124, 100, 40});
    panTemp->hide();

    GroupBox2 = makeGroup(this, "GroupBox2", designText(" RPM "), {487, 238, 525, 171});
    makeLabel(GroupBox2, "Label15", designText("Signal type:"), {10, 24, 150, 24});
    RpmSignalTypeCB = makeList(GroupBox2, "RpmSignalTypeCB", {designText("standard"), designText("weak")},
                               {170, 22, 170, 28});
    makeLabel(GroupBox2, "Label16", designText("Cylinders:"), {10, 58, 150, 24});
    CylCountCB = makeList(GroupBox2, "CylCountCB", {}, {170, 56, 170, 28});
    makeLabel(GroupBox2, "Label18", designText("Coils:"), {10, 92, 150, 24});
    CoilCountCB = makeList(GroupBox2, "CoilCountCB", {}, {170, 90, 170, 28});
    makeLabel(GroupBox2, "Label19", designText("0 - signal from rev-counter"), {10, 126, 330, 24});
    // Below the group's frame line: the meter paints its whole face, and would cover the line.
    RpmAM = named(new cAngularMeter(GroupBox2), "RpmAM", {355, 22, 160, 144});
    RpmAM->setMaximum(8);
    RpmAM->setCaption(QStringLiteral("RPM|x1000"));
}

void TConfigForm::buildGasLevel()
{
    GroupBox6 = makeGroup(this, "GroupBox6", designText(" Gas level sensor "), {487, 420, 525, 165});
    makeLabel(GroupBox6, "Label21", designText("Sensor type"), {10, 24, 120, 24});
    GasLevelSensorTypeCB = makeList(GroupBox6, "GasLevelSensorTypeCB", {}, {140, 22, 250, 28});
    DisableFilterDescLL = makeLabel(GroupBox6, "DisableFilterDescLL", designText("Display filter"), {10, 58, 120, 24});
    DisableFilterBtn = named(new QPushButton(GroupBox6), "DisableFilterBtn", {140, 56, 110, 28});
    // The raw reading heads the row of thresholds it is compared with.
    labRawGasLevel = makeLabel(GroupBox6, "labRawGasLevel", "", {10, 120, 48, 28});
    labRawGasLevel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < int(seLed.size()); ++i) {
        const std::string name = "seLed" + std::to_string(i);
        seLed[i] = named(new QSpinBox(GroupBox6), name.c_str(), {66 + 66 * i, 120, 62, 28});
        seLed[i]->setRange(0, kLedSpinMax);
        setTag(seLed[i], i);
    }

    // The console: six level LEDs in a row, the gas lamp left and the petrol lamp right of F12.
    Panel2 = named(new QWidget(GroupBox6), "Panel2", {405, 90, 105, 66});
    makePicture(Panel2, "Image2", "console.png", Panel2->rect());  // first, so the LEDs and F12 lie on it
    static constexpr const char* kLedNames[] = {"ConsGasLev1SH", "ConsGasLev2SH", "ConsGasLev3SH",
                                                "ConsGasLev4SH", "ConsGasLev5SH", "ConsGasLev6SH"};
    for (int i = 0; i < int(ConsGasLevSH.size()); ++i) {
        ConsGasLevSH[i] = makeShape(Panel2, kLedNames[i], {4 + 17 * i, 6, 15, 6}, i == 0 ? kDarkRed : kDarkGreen);
        ConsGasLevSH[i]->setPenStyle(Qt::NoPen);
    }
    ConsGasLedSH = makeShape(Panel2, "ConsGasLedSH", {4, 52, 15, 6}, kDarkGreen);
    ConsPetLedSH = makeShape(Panel2, "ConsPetLedSH", {86, 52, 15, 6}, kDarkRed);
    ConsoleBtn = named(new QPushButton(QStringLiteral("F12"), Panel2), "ConsoleBtn", {27, 34, 50, 25});
    ConsoleBtn->setFocusPolicy(Qt::NoFocus);
    QFont bold = ConsoleBtn->font();
    bold.setBold(true);
    ConsoleBtn->setFont(bold);
    QPalette face = ConsoleBtn->palette();
    face.setColor(QPalette::Button, colorFromDesign(kGray));
    face.setColor(QPalette::ButtonText, colorFromDesign(kSilver));
    ConsoleBtn->setPalette(face);
}

void TConfigForm::buildBuzzer()
{
    GroupBox5 = makeGroup(this, "GroupBox5", designText(" Buzzer "), {488, 594, 523, 156});
    BuzzerEnabledCK = named(new cMouseUpCheckBox(QString(), GroupBox5), "BuzzerEnabledCK", {10, 22, 20, 24});
    makeLabel(GroupBox5, "BuzzerEnabledLL", designText("Enable buzzer when:"), {34, 22, 300, 24});
    BuzzerEventsGB = named(new QWidget(GroupBox5), "BuzzerEventsGB", {10, 50, 505, 100});
    struct sEvent {
        const char* box;
        const char* label;
        const char* text;
    };
    static constexpr sEvent kEvents[] = {
        {"BuzzerOnGasLevelLowCK", "BuzzerOnGasLevelLowLL", designText("Gas level is low")},
        {"BuzzerToPetrolCK", "BuzzerToPetrolLL", designText("Emergency change over to petrol")},
        {"BuzzerToWaitCK", "BuzzerToWaitLL", designText("Change over to wait")},
        {"BuzzerToGasCK", "BuzzerToGasLL", designText("Change over to gas")},
        {"BuzzerOnEventCK", "BuzzerOnEventLL", designText("Error has occured")},
        {"BuzzerOnKeyPressCK", "BuzzerOnKeyPressLL", designText("Switch has been pressed")},
    };
    for (int i = 0; i < int(BuzzerEventCK.size()); ++i) {
        const int left = i < 3 ? 0 : 255;
        const int top = (i % 3) * 30;
        BuzzerEventCK[i] = named(new cMouseUpCheckBox(QString(), BuzzerEventsGB), kEvents[i].box, {left, top, 20, 24});
        makeLabel(BuzzerEventsGB, kEvents[i].label, kEvents[i].text, {left + 24, top, 225, 24});
    }
}

void TConfigForm::buildHiddenPanel()
{
    panUnused = named(new QWidget(this), "panUnused", {0, 0, 1024, 768});
    panUnused->hide();
    EngineBtn = makeBlackButton(panUnused, "EngineBtn", designText(" F7 Engine"), {10, 10, 200, 40});
    InjSysBtn = makeBlackButton(panUnused, "InjSysBtn", designText(" F8 Injection system"), {220, 10, 200, 40});
    ControllerBtn = makeBlackButton(panUnused, "ControllerBtn", designText(" F9 Controller"), {430, 10, 200, 40});
    ConfigPC = named(new QStackedWidget(panUnused), "ConfigPC", {10, 60, 200, 40});
    for (const char* page : {"EngineTS", "InjSysTS", "ControllerTS"}) {
        auto* sheet = new QWidget(ConfigPC);
        sheet->setObjectName(QString::fromLatin1(page));
        ConfigPC->addWidget(sheet);
    }
    ConfigPC->setCurrentIndex(2);
    ControllerBtn->setFaceColor(colorFromDesign(kMaroon));

    CalibBtn = makeBlackButton(panUnused, "CalibBtn", "F3", {640, 10, 60, 40});
    CalibBtn->setToolTip(designText("CALIBRATION"));
    DisplayBtn = makeBlackButton(panUnused, "DisplayBtn", "F4", {710, 10, 60, 40});
    DisplayBtn->setToolTip(designText("VISUALISATION"));
    DataExBtn = makeBlackButton(panUnused, "DataExBtn", "F5", {780, 10, 60, 40});
    DataExBtn->setToolTip(designText("DATA TRANSFER"));
    DiagnBtn = makeBlackButton(panUnused, "DiagnBtn", "F6", {850, 10, 60, 40});
    DiagnBtn->setToolTip(designText("DIAGNOSTIC"));
    HelpDescLL = makeLabel(panUnused, "HelpDescLL", designText("F1 - Help"), {920, 10, 100, 24});
    makeLabel(panUnused, "VrClock1", "", {920, 40, 100, 24});

    buildPreview();
    buildHiddenSettings();
}

void TConfigForm::buildPreview()
{
    PreviewSH = makeShape(panUnused, "PreviewSH", {10, 110, 20, 20}, kHeaderBlue);
    Shape2 = makeShape(panUnused, "Shape2", {40, 110, 110, 40}, kBlack);
    Label1 = makeLabel(panUnused, "Label1", designText("RPM"), {40, 150, 110, 20});
    PreviewRpmLL = makeLabel(panUnused, "PreviewRpmLL", "", {45, 115, 100, 30});
    PreviewPetInjSH = makeShape(panUnused, "PreviewPetInjSH", {160, 110, 110, 40}, kBlack);
    PreviewPetInjSH->setPenWidth(2);
    PreviewPetInjLL = makeLabel(panUnused, "PreviewPetInjLL", "", {165, 115, 100, 30});
    PreviewGasInjSH = makeShape(panUnused, "PreviewGasInjSH", {280, 110, 110, 40}, kBlack);
    PreviewGasInjSH->setPenWidth(2);
    PreviewGasInjLL = makeLabel(panUnused, "PreviewGasInjLL", "", {285, 115, 100, 30});
    PreviewPressLL = makeLabel(panUnused, "PreviewPressLL", "", {400, 115, 100, 30});
    Shape14 = makeShape(panUnused, "Shape14", {510, 110, 110, 40}, kBlack);
    Label4 = makeLabel(panUnused, "Label4", designText("Lambda"), {510, 150, 110, 20});
    PreviewLambdaLL = makeLabel(panUnused, "PreviewLambdaLL", "", {515, 115, 100, 30});
    PreviewLambda2LL = makeLabel(panUnused, "PreviewLambda2LL", "", {630, 115, 100, 30});
    ShTermTrimLL = makeLabel(panUnused, "ShTermTrimLL", "", {740, 115, 80, 30});
    LnTermTrimLL = makeLabel(panUnused, "LnTermTrimLL", "", {830, 115, 80, 30});
    ObdSH = makeShape(panUnused, "ObdSH", {920, 115, 30, 20}, kGray, cShapeWidget::eShape::RoundRect);
    makeLabel(panUnused, "Label8", designText("Connection speed:"), {10, 180, 200, 24})->setEnabled(false);

    GroupBox1 = makeGroup(panUnused, "GroupBox1", designText(" TPS "), {10, 210, 500, 160});
    TpsTypeCB = makeList(GroupBox1, "TpsTypeCB", {designText("not connected"), designText("connected")},
                         {10, 22, 200, 28});
    TpsClosedBtn = makeBlackButton(GroupBox1, "TpsClosedBtn", designText("  F10  Throttle closed"), {10, 56, 230, 36});
    TpsOpenBtn = makeBlackButton(GroupBox1, "TpsOpenBtn", designText("  F11  Throttle full open"), {250, 56, 230, 36});
    TpsLM = named(new cLineMeter(GroupBox1), "TpsLM", {10, 98, 470, 30});
    TpsLM->setMinimum(0);
    TpsLM->setMaximum(5);
    TpsMinLL = makeLabel(GroupBox1, "TpsMinLL", "", {10, 132, 100, 20});
    TpsMaxLL = makeLabel(GroupBox1, "TpsMaxLL", "", {250, 132, 100, 20});
}

void TConfigForm::buildHiddenSettings()
{
    CanGB = makeGroup(panUnused, "CanGB", designText(" CAN "), {520, 210, 200, 60});
    makeList(CanGB, "CanCB", {designText("Disabled"), designText("Enabled")}, {10, 22, 180, 28});

    Label17 = makeLabel(panUnused, "Label17", designText("Reserve volume [ltr]"), {520, 280, 200, 24});
    LitersCB = makeList(panUnused, "LitersCB", {}, {730, 278, 100, 28});
    Label20 = makeLabel(panUnused, "Label20", designText("Tank volume type"), {520, 312, 200, 24});
    FuelTankCB = makeList(panUnused, "FuelTankCB",
                          {designText("undefined"), designText("up to 80 litres"), designText("over 80 litres")},
                          {730, 310, 200, 28});
    FuelTankNotSetSH = makeShape(panUnused, "FuelTankNotSetSH", {940, 316, 16, 16}, kRed);

    ReducerPressDescLL = makeLabel(panUnused, "ReducerPressDescLL", designText("Reducer pressure [bar]:"),
                                   {10, 380, 200, 24});
    ReducerPressCB = named(new QComboBox(panUnused), "ReducerPressCB", {220, 378, 100, 28});
    for (int hundredths = 75; hundredths <= 200; hundredths += 5) {
        ReducerPressCB->addItem(QStringLiteral("%1,%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0')));
    }
    // Its handler reads the item back as a number, so it carries the program's separator.
    applyDecimalSeparator(ReducerPressCB);
    makeLabel(panUnused, "Label24", designText("PWM:"), {10, 414, 200, 24});
    makeEdit(panUnused, "PwmED", {220, 412, 100, 28});
    makeLabel(panUnused, "Label25", designText("max current time:"), {10, 448, 200, 24});
    makeEdit(panUnused, "MaxCurrentTimeED", {220, 446, 100, 28});
    makeLabel(panUnused, "Label26", designText("Nozzle diameter [mm]"), {10, 482, 200, 24});
    NozzleDiamCB = makeList(panUnused, "NozzleDiamCB", {"1,5", "2,0", "2,5", "3,0", "3,5", "4,0"}, {220, 480, 100, 28});
    makeLabel(panUnused, "Label27", designText("Nozzle:"), {10, 516, 200, 24});
    makeList(panUnused, "NozzleMntCB",
             {designText("mounted in intake manifold"), designText("mounted on gas injector")},
             {220, 514, 300, 28});
    makeLabel(panUnused, "Label28", designText("Baud rate:"), {10, 550, 200, 24});
    BaudrateCB = makeList(panUnused, "BaudrateCB", {}, {220, 548, 100, 28});
    makePicture(panUnused, "Image1", "tank.png", {600, 400, 100, 100});
    makePicture(panUnused, "Image3", "reducer.png", {710, 400, 100, 100});
    makePicture(panUnused, "Image4", "injector.png", {820, 400, 100, 100});
}

}  // namespace fulmora
