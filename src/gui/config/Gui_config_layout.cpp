// The configuration window's controls, placed in design units of a 1024 x 768 screen; creation
// scales them to the real screen. Names and texts are the designs'; texts are design texts that
// creation translates, and the lists the refresh fills start empty so a language change never puts
// design items back over them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

namespace {

// $00BBGGRR design colours.
constexpr std::uint32_t kNavy = 0x800000;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kListBackground = 11266281;  // pale yellow
constexpr std::uint32_t kStripColour = 10960897;     // blue
constexpr std::uint32_t kTitleColour = 4366591;      // orange
constexpr std::uint32_t kButtonText = 33023;         // orange
constexpr std::uint32_t kMaroon = 128;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kGrey = 8421504;
constexpr std::uint32_t kSilver = 12632256;
constexpr std::uint32_t kDarkRed = 64;
constexpr std::uint32_t kDarkGreen = 16384;
constexpr std::uint32_t kRed = 255;
constexpr int kLedSpinMax = 255;

template <class tWidget>
tWidget* named(tWidget* widget, const char* name, const QRect& place)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    return named(new QLabel(QString::fromUtf8(text), parent), name, place);
}

// A picture from the program's resources, stretched to its place (and with it when the screen rescales).
QLabel* picture(QWidget* parent, const char* name, const char* file, const QRect& place)
{
    QLabel* image = label(parent, name, "", place);
    image->setPixmap(QPixmap(QStringLiteral(":/pictures/") + QLatin1String(file)));
    image->setScaledContents(true);
    return image;
}

QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> items, const QRect& place)
{
    auto* box = named(new QComboBox(parent), name, place);
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    box->setCurrentIndex(-1);
    return box;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption, const QRect& place)
{
    return named(new QGroupBox(QString::fromUtf8(caption), parent), name, place);
}

cShapeWidget* shape(QWidget* parent, const char* name, std::uint32_t brush, const QRect& place,
                    cShapeWidget::eShape figure = cShapeWidget::eShape::Rectangle)
{
    auto* widget = named(new cShapeWidget(figure, parent), name, place);
    widget->setBrushColor(colorFromDesign(brush));
    return widget;
}

cShadowButton* button(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    auto* widget = named(new cShadowButton(QString::fromUtf8(text), parent), name, place);
    widget->setFaceColor(colorFromDesign(kBlack));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, colorFromDesign(kButtonText));
    widget->setPalette(palette);
    return widget;
}

void setTextColour(QWidget* widget, std::uint32_t bbggrr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colorFromDesign(bbggrr));
    widget->setPalette(palette);
}

QLineEdit* edit(QWidget* parent, const char* name, const QRect& place)
{
    return named(new QLineEdit(parent), name, place);
}

}  // namespace

void TConfigForm::buildLayout()
{
    styleScreenForm(this);
    QPalette look = palette();
    look.setColor(QPalette::WindowText, colorFromDesign(kYellow));
    look.setColor(QPalette::Base, colorFromDesign(kListBackground));
    look.setColor(QPalette::Button, colorFromDesign(kListBackground));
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
    Shape1 = shape(this, "Shape1", kStripColour, {0, 0, 1024, 48});
    Shape1->setBrushStyle(Qt::HorPattern);
    VrLabel1 = label(this, "VrLabel1", designText("CONFIGURATION"), {16, 6, 500, 36});
    QFont title = VrLabel1->font();
    title.setBold(true);
    title.setPixelSize(28);
    VrLabel1->setFont(title);
    setTextColour(VrLabel1, kTitleColour);
    ConfigBtn = button(this, "ConfigBtn", "F2", {760, 4, 60, 40});
    ConfigBtn->setToolTip(designText("CONFIGURATION"));
    ConfigBtn->setFaceColor(colorFromDesign(kMaroon));
    btnPrev = button(this, "btnPrev", "<", {830, 4, 40, 40});
    btnPrev->hide();
    ExitCtrlBtn = button(this, "ExitCtrlBtn", designText("Menu"), {880, 4, 80, 40});
    btnNext = button(this, "btnNext", ">", {970, 4, 40, 40});
}

void TConfigForm::buildConnectionAndEngine()
{
    GroupBox10 = group(this, "GroupBox10", designText(" Connection "), {13, 56, 461, 198});
    label(GroupBox10, "Label3", designText("Connect via:"), {10, 24, 150, 24});
    EcuIFaceCB = list(GroupBox10, "EcuIFaceCB", {}, {170, 22, 280, 28});
    label(GroupBox10, "Label22", designText("OBD type:"), {10, 58, 150, 24});
    // The adapter types are the designs' own items, so the options page and the language change
    // find them whether or not creation has run.
    ObdTypeCB = list(GroupBox10, "ObdTypeCB",
                     {designText("Corvan"), designText("Rudoroz"), designText("Velmar elm327"), designText("Velmar bluetooth")},
                     {170, 56, 280, 28});
    label(GroupBox10, "Label23", designText("OBD port:"), {10, 92, 150, 24});
    ObdIFaceCB = list(GroupBox10, "ObdIFaceCB", {}, {170, 90, 280, 28});
    ObdModeLL = label(GroupBox10, "ObdModeLL", designText("OBD mode:"), {10, 126, 150, 24});
    ObdModeCB = list(GroupBox10, "ObdModeCB", {designText("normal"), designText("Jaw Marelli")}, {170, 124, 280, 28});
    ObdLogLL = label(GroupBox10, "ObdLogLL", designText("OBD log:"), {10, 160, 150, 24});
    ObdLogCB = list(GroupBox10, "ObdLogCB", {designText("disabled"), designText("enabled")}, {170, 158, 280, 28});
    for (QWidget* control : std::initializer_list<QWidget*>{ObdModeLL, ObdModeCB, ObdLogLL, ObdLogCB}) {
        control->setEnabled(false);
    }

    GroupBox9 = group(this, "GroupBox9", designText(" Fuel type "), {12, 262, 461, 62});
    FuelTypeCB = list(GroupBox9, "FuelTypeCB", {"LPG", "CNG"}, {170, 22, 280, 28});

    GroupBox4 = group(this, "GroupBox4", designText(" Engine "), {12, 333, 461, 168});
    label(GroupBox4, "Label5", designText("Displacement [ccm]:"), {10, 24, 150, 24});
    DisplacementED = edit(GroupBox4, "DisplacementED", {170, 22, 100, 28});
    DisplacementED->setMaxLength(4);
    TurbochargedCK = named(new cCheckBox(designText("Turbocharged"), GroupBox4), "TurbochargedCK", {10, 58, 440, 24});
    InvertedPolarityCK = named(new cCheckBox(designText("Petrol injectors plus(+) control"), GroupBox4),
                               "InvertedPolarityCK", {10, 88, 440, 24});
    InjTypeDescLL = label(GroupBox4, "InjTypeDescLL", designText("Injection type:"), {10, 126, 150, 24});
    InjTypeDescLL->hide();
    InjTypeCB = list(GroupBox4, "InjTypeCB", {designText("Sequential"), designText("Grouped"), designText("Simultaneous")},
                     {170, 124, 280, 28});
}

void TConfigForm::buildInjectorAndLambda()
{
    GroupBox8 = group(this, "GroupBox8", designText(" Injector "), {12, 508, 462, 178});
    label(GroupBox8, "Label12", designText("Injector rail:"), {10, 24, 150, 24});
    RailTypeCB = list(GroupBox8, "RailTypeCB", {}, {170, 22, 280, 28});
    InjRevCB = list(GroupBox8, "InjRevCB", {}, {170, 56, 280, 28});
    InjRevCB->hide();
    // Below the lead phase, so a CNG installation's extra row covers nothing. Two lines beside its
    // list, as the caption is wider than the column of captions in our font.
    Label13 = label(GroupBox8, "Label13", designText("Gas temperature sensor type"), {10, 136, 150, 36});
    Label13->setWordWrap(true);
    Label13->hide();
    RailTempSensorTypeCB = list(GroupBox8, "RailTempSensorTypeCB",
                                {designText("KTY83-110"), designText("Thermistor 4K7"), designText("Thermistor 2K2")},
                                {170, 140, 280, 28});
    RailTempSensorTypeCB->hide();
    // Wider than the design's 212, up to the list: our font runs wider than the design's.
    lbLeadInjectionPhase =
        label(GroupBox8, "lbLeadInjectionPhase", designText("Anticipates injection sequence"), {16, 109, 375, 21});
    cbLeadInjectionPhase = list(GroupBox8, "cbLeadInjectionPhase", {"0", "1", "2"}, {399, 102, 47, 29});

    GroupBox3 = group(this, "GroupBox3", designText(" Lambda probe type "), {12, 691, 462, 59});
    LambdaTypeCB = list(GroupBox3, "LambdaTypeCB",
                        {designText("0 - 1V"), designText("0 - 5V"), designText("1 - 0V"), designText("5 - 0V"),
                         designText("0,8 - 1,6V"), designText("wide-band"), designText("no probe")},
                        {170, 22, 280, 28});
}

void TConfigForm::buildReducerAndRpm()
{
    GroupBox7 = group(this, "GroupBox7", designText(" Reducer "), {487, 57, 525, 171});
    label(GroupBox7, "Label14", designText("Temperature sensor type:"), {10, 24, 200, 24});
    ReducerTempSensorTypeCB = list(GroupBox7, "ReducerTempSensorTypeCB",
                                   {designText("KTY83-110"), designText("Thermistor 4K7"), designText("Thermistor 2K2")},
                                   {220, 22, 200, 28});
    ReducerTempED = edit(GroupBox7, "ReducerTempED", {430, 22, 85, 28});
    ReducerTempED->setReadOnly(true);
    PressSensorDescLL = label(GroupBox7, "PressSensorDescLL", designText("Pressure sensor connection:"), {10, 58, 200, 24});
    PressSensorTypeCB = list(GroupBox7, "PressSensorTypeCB", {designText("to manifold"), designText("to atmosphere")},
                             {220, 56, 200, 28});
    PressSensorConnCB = list(GroupBox7, "PressSensorConnCB", {designText("connected"), designText("disconnected ")},
                             {220, 90, 200, 28});
    PressSensorConnCB->hide();
    panTemp = named(new QWidget(GroupBox7), "panTemp", {10, 124, 100, 40});
    panTemp->hide();

    GroupBox2 = group(this, "GroupBox2", designText(" RPM "), {487, 238, 525, 171});
    label(GroupBox2, "Label15", designText("Signal type:"), {10, 24, 150, 24});
    RpmSignalTypeCB = list(GroupBox2, "RpmSignalTypeCB", {designText("standard"), designText("weak")}, {170, 22, 170, 28});
    label(GroupBox2, "Label16", designText("Cylinders:"), {10, 58, 150, 24});
    CylCountCB = list(GroupBox2, "CylCountCB", {}, {170, 56, 170, 28});
    label(GroupBox2, "Label18", designText("Coils:"), {10, 92, 150, 24});
    CoilCountCB = list(GroupBox2, "CoilCountCB", {}, {170, 90, 170, 28});
    label(GroupBox2, "Label19", designText("0 - signal from rev-counter"), {10, 126, 330, 24});
    // Below the group's frame line: the meter paints its whole face, and would cover the line.
    RpmAM = named(new cAngularMeter(GroupBox2), "RpmAM", {355, 22, 160, 144});
    RpmAM->setMaximum(8);
    RpmAM->setCaption(QStringLiteral("RPM|x1000"));
}

void TConfigForm::buildGasLevel()
{
    GroupBox6 = group(this, "GroupBox6", designText(" Gas level sensor "), {487, 420, 525, 165});
    label(GroupBox6, "Label21", designText("Sensor type"), {10, 24, 120, 24});
    GasLevelSensorTypeCB = list(GroupBox6, "GasLevelSensorTypeCB", {}, {140, 22, 250, 28});
    DisableFilterDescLL = label(GroupBox6, "DisableFilterDescLL", designText("Display filter"), {10, 58, 120, 24});
    DisableFilterBtn = named(new QPushButton(GroupBox6), "DisableFilterBtn", {140, 56, 110, 28});
    // The raw reading heads the row of thresholds it is compared with.
    labRawGasLevel = label(GroupBox6, "labRawGasLevel", "", {10, 120, 48, 28});
    labRawGasLevel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < int(seLed.size()); ++i) {
        const std::string name = "seLed" + std::to_string(i);
        seLed[i] = named(new QSpinBox(GroupBox6), name.c_str(), {66 + 66 * i, 120, 62, 28});
        seLed[i]->setRange(0, kLedSpinMax);
        setTag(seLed[i], i);
    }

    // The console: six level LEDs in a row, the gas lamp left and the petrol lamp right of F12.
    Panel2 = named(new QWidget(GroupBox6), "Panel2", {405, 90, 105, 66});
    picture(Panel2, "Image2", "console.png", Panel2->rect());  // first, so the LEDs and F12 lie on it
    static constexpr const char* kLedNames[] = {"ConsGasLev1SH", "ConsGasLev2SH", "ConsGasLev3SH",
                                                "ConsGasLev4SH", "ConsGasLev5SH", "ConsGasLev6SH"};
    for (int i = 0; i < int(ConsGasLevSH.size()); ++i) {
        ConsGasLevSH[i] = shape(Panel2, kLedNames[i], i == 0 ? kDarkRed : kDarkGreen, {4 + 17 * i, 6, 15, 6});
        ConsGasLevSH[i]->setPenStyle(Qt::NoPen);
    }
    ConsGasLedSH = shape(Panel2, "ConsGasLedSH", kDarkGreen, {4, 52, 15, 6});
    ConsPetLedSH = shape(Panel2, "ConsPetLedSH", kDarkRed, {86, 52, 15, 6});
    ConsoleBtn = named(new QPushButton(QStringLiteral("F12"), Panel2), "ConsoleBtn", {27, 34, 50, 25});
    ConsoleBtn->setFocusPolicy(Qt::NoFocus);
    QFont bold = ConsoleBtn->font();
    bold.setBold(true);
    ConsoleBtn->setFont(bold);
    QPalette face = ConsoleBtn->palette();
    face.setColor(QPalette::Button, colorFromDesign(kGrey));
    face.setColor(QPalette::ButtonText, colorFromDesign(kSilver));
    ConsoleBtn->setPalette(face);
}

void TConfigForm::buildBuzzer()
{
    GroupBox5 = group(this, "GroupBox5", designText(" Buzzer "), {488, 594, 523, 156});
    BuzzerEnabledCK = named(new cMouseUpCheckBox(QString(), GroupBox5), "BuzzerEnabledCK", {10, 22, 20, 24});
    label(GroupBox5, "BuzzerEnabledLL", designText("Enable buzzer when:"), {34, 22, 300, 24});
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
        label(BuzzerEventsGB, kEvents[i].label, kEvents[i].text, {left + 24, top, 225, 24});
    }
}

void TConfigForm::buildHiddenPanel()
{
    panUnused = named(new QWidget(this), "panUnused", {0, 0, 1024, 768});
    panUnused->hide();
    EngineBtn = button(panUnused, "EngineBtn", designText(" F7 Engine"), {10, 10, 200, 40});
    InjSysBtn = button(panUnused, "InjSysBtn", designText(" F8 Injection system"), {220, 10, 200, 40});
    ControllerBtn = button(panUnused, "ControllerBtn", designText(" F9 Controller"), {430, 10, 200, 40});
    ConfigPC = named(new QStackedWidget(panUnused), "ConfigPC", {10, 60, 200, 40});
    for (const char* page : {"EngineTS", "InjSysTS", "ControllerTS"}) {
        auto* sheet = new QWidget(ConfigPC);
        sheet->setObjectName(QString::fromLatin1(page));
        ConfigPC->addWidget(sheet);
    }
    ConfigPC->setCurrentIndex(2);
    ControllerBtn->setFaceColor(colorFromDesign(kMaroon));

    CalibBtn = button(panUnused, "CalibBtn", "F3", {640, 10, 60, 40});
    CalibBtn->setToolTip(designText("CALIBRATION"));
    DisplayBtn = button(panUnused, "DisplayBtn", "F4", {710, 10, 60, 40});
    DisplayBtn->setToolTip(designText("VISUALISATION"));
    DataExBtn = button(panUnused, "DataExBtn", "F5", {780, 10, 60, 40});
    DataExBtn->setToolTip(designText("DATA TRANSFER"));
    DiagnBtn = button(panUnused, "DiagnBtn", "F6", {850, 10, 60, 40});
    DiagnBtn->setToolTip(designText("DIAGNOSTIC"));
    HelpDescLL = label(panUnused, "HelpDescLL", designText("F1 - Help"), {920, 10, 100, 24});
    label(panUnused, "VrClock1", "", {920, 40, 100, 24});

    buildPreview();
    buildHiddenSettings();
}

void TConfigForm::buildPreview()
{
    PreviewSH = shape(panUnused, "PreviewSH", kStripColour, {10, 110, 20, 20});
    Shape2 = shape(panUnused, "Shape2", kBlack, {40, 110, 110, 40});
    Label1 = label(panUnused, "Label1", designText("RPM"), {40, 150, 110, 20});
    PreviewRpmLL = label(panUnused, "PreviewRpmLL", "", {45, 115, 100, 30});
    PreviewPetInjSH = shape(panUnused, "PreviewPetInjSH", kBlack, {160, 110, 110, 40});
    PreviewPetInjSH->setPenWidth(2);
    PreviewPetInjLL = label(panUnused, "PreviewPetInjLL", "", {165, 115, 100, 30});
    PreviewGasInjSH = shape(panUnused, "PreviewGasInjSH", kBlack, {280, 110, 110, 40});
    PreviewGasInjSH->setPenWidth(2);
    PreviewGasInjLL = label(panUnused, "PreviewGasInjLL", "", {285, 115, 100, 30});
    PreviewPressLL = label(panUnused, "PreviewPressLL", "", {400, 115, 100, 30});
    Shape14 = shape(panUnused, "Shape14", kBlack, {510, 110, 110, 40});
    Label4 = label(panUnused, "Label4", designText("Lambda"), {510, 150, 110, 20});
    PreviewLambdaLL = label(panUnused, "PreviewLambdaLL", "", {515, 115, 100, 30});
    PreviewLambda2LL = label(panUnused, "PreviewLambda2LL", "", {630, 115, 100, 30});
    ShTermTrimLL = label(panUnused, "ShTermTrimLL", "", {740, 115, 80, 30});
    LnTermTrimLL = label(panUnused, "LnTermTrimLL", "", {830, 115, 80, 30});
    ObdSH = shape(panUnused, "ObdSH", kGrey, {920, 115, 30, 20}, cShapeWidget::eShape::RoundRect);
    label(panUnused, "Label8", designText("Connection speed:"), {10, 180, 200, 24})->setEnabled(false);

    GroupBox1 = group(panUnused, "GroupBox1", designText(" TPS "), {10, 210, 500, 160});
    TpsTypeCB = list(GroupBox1, "TpsTypeCB", {designText("not connected"), designText("connected")}, {10, 22, 200, 28});
    TpsClosedBtn = button(GroupBox1, "TpsClosedBtn", designText("  F10  Throttle closed"), {10, 56, 230, 36});
    TpsOpenBtn = button(GroupBox1, "TpsOpenBtn", designText("  F11  Throttle full open"), {250, 56, 230, 36});
    TpsLM = named(new cLineMeter(GroupBox1), "TpsLM", {10, 98, 470, 30});
    TpsLM->setMinimum(0);
    TpsLM->setMaximum(5);
    TpsMinLL = label(GroupBox1, "TpsMinLL", "", {10, 132, 100, 20});
    TpsMaxLL = label(GroupBox1, "TpsMaxLL", "", {250, 132, 100, 20});
}

void TConfigForm::buildHiddenSettings()
{
    CanGB = group(panUnused, "CanGB", designText(" CAN "), {520, 210, 200, 60});
    list(CanGB, "CanCB", {designText("Disabled"), designText("Enabled")}, {10, 22, 180, 28});

    Label17 = label(panUnused, "Label17", designText("Reserve volume [ltr]"), {520, 280, 200, 24});
    LitersCB = list(panUnused, "LitersCB", {}, {730, 278, 100, 28});
    Label20 = label(panUnused, "Label20", designText("Tank volume type"), {520, 312, 200, 24});
    FuelTankCB = list(panUnused, "FuelTankCB",
                      {designText("undefined"), designText("up to 80 litres"), designText("over 80 litres")},
                      {730, 310, 200, 28});
    FuelTankNotSetSH = shape(panUnused, "FuelTankNotSetSH", kRed, {940, 316, 16, 16});

    ReducerPressDescLL = label(panUnused, "ReducerPressDescLL", designText("Reducer pressure [bar]:"), {10, 380, 200, 24});
    ReducerPressCB = named(new QComboBox(panUnused), "ReducerPressCB", {220, 378, 100, 28});
    for (int hundredths = 75; hundredths <= 200; hundredths += 5) {
        ReducerPressCB->addItem(QStringLiteral("%1,%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0')));
    }
    // Its handler reads the item back as a number, so it carries the program's separator.
    applyDecimalSeparator(ReducerPressCB);
    label(panUnused, "Label24", designText("PWM:"), {10, 414, 200, 24});
    edit(panUnused, "PwmED", {220, 412, 100, 28});
    label(panUnused, "Label25", designText("max current time:"), {10, 448, 200, 24});
    edit(panUnused, "MaxCurrentTimeED", {220, 446, 100, 28});
    label(panUnused, "Label26", designText("Nozzle diameter [mm]"), {10, 482, 200, 24});
    NozzleDiamCB = list(panUnused, "NozzleDiamCB", {"1,5", "2,0", "2,5", "3,0", "3,5", "4,0"}, {220, 480, 100, 28});
    label(panUnused, "Label27", designText("Nozzle:"), {10, 516, 200, 24});
    list(panUnused, "NozzleMntCB", {designText("mounted in intake manifold"), designText("mounted on gas injector")},
         {220, 514, 300, 28});
    label(panUnused, "Label28", designText("Baud rate:"), {10, 550, 200, 24});
    BaudrateCB = list(panUnused, "BaudrateCB", {}, {220, 548, 100, 28});
    picture(panUnused, "Image1", "tank.png", {600, 400, 100, 100});
    picture(panUnused, "Image3", "reducer.png", {710, 400, 100, 100});
    picture(panUnused, "Image4", "injector.png", {820, 400, 100, 100});
}

}  // namespace fulmora
