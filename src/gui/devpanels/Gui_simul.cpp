#include "gui/devpanels/Gui_simul.h"

#include <array>

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimer>

#include "device/Dev_kl790s_ds.h"
#include "device/Dev_settings_store.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_str_to_int.h"
#include "link/Dd_dev_daemon.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TSimulForm* SimulForm = nullptr;

using layout::makeLabel;

namespace {

constexpr int kTestTypeCount = 13;
constexpr int kKnobModeBit = 1;      // ModeKnobCK: speed and injection time from the bench's knobs
constexpr int kRpmWaveModeBit = 2;   // RpmWaveCK
constexpr int kCycleSetKeyStep = 101;   // the bar's own arrow step of 1 the other way follows
// The controller's "no password" in its password field; a protocol value, not a secret.

constexpr const char* kTestTypes[kTestTypeCount] = {
    designText("Wyłączony"),          designText("Wtryskiwacz 1"),           designText("Wtryskiwacz 2"),
    designText("Wtryskiwacz 3"),      designText("Wtryskiwacz 4"),           designText("Wtryskiwacz 5"),
    designText("Wtryskiwacz 6"),      designText("Wtryskiwacz 7"),           designText("Wtryskiwacz 8"),
    designText("Wtrysk sekwencyjny"), designText("Wtrysk półsekwencyjny 1"), designText("Wtrysk półsekwencyjny 2"),
    designText("Wtrysk symultaniczny")};

struct sModeBox {
    const char* name;
    const char* caption;
};
constexpr sModeBox kModeBoxes[3][8] = {
    {{"Mode1234CK", designText("Program 1,2,3,4,...")},
     {"ModeKnobCK", designText("Zadawanie parametrów z potencjometrów")},
     {"RpmWaveCK", designText("Symulacja fali na RPM")},
     {"InjWaveCK", designText("Symulacja fali na czasie wtrysku")},
     {"InjOffsCK", designText("Przesunięcie wtrysku")},
     {"Bit5CK", designText("Doładowanie (peaks)")},
     {"Bit6CK", designText("Doładowanie warunkowe (peaks)")},
     {"Bit7CK", designText("Param.impulsu wtrysk.(PWM=100% / PWM=gas)")}},
    {{"Bit20CK", designText("Podwajanie impulsu RPM")},
     {"Bit21CK", designText("Seria impulsów na RPM po starcie")},
     {"Bit22CK", designText("Tempo symulacji (x1/x5)")},
     {"Bit23CK", designText("Zamiana wtyskiwacz ze stacyjka")},
     {"Bit24CK", designText("Bit 4")},
     {"Bit25CK", designText("Bit 5")},
     {"Bit26CK", designText("Bit 6")},
     {"Bit27CK", designText("Bit 7")}},
    {{"Bit30CK", designText("Bit 0")},
     {"Bit31CK", designText("Bit 1")},
     {"Bit32CK", designText("Bit 2")},
     {"Bit33CK", designText("Bit 3")},
     {"Bit34CK", designText("Bit 4")},
     {"Bit35CK", designText("Bit 5")},
     {"Bit36CK", designText("Bit 6")},
     {"Bit37CK", designText("Bit 7")}},
};

cVariable<unsigned char>& modeVariable(cDevKL790s& device, int modeByte)
{
    switch (modeByte) {
    case 0: return device.simul.mode1;
    case 1: return device.simul.mode2;
    default: return device.simul.mode3;
    }
}

std::intptr_t messageValueOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

// The panel's lists start empty; the cylinder and coil counts take a typed number as well.
QComboBox* comboBox(QWidget* parent, const char* objectName, bool isEditable, const QRect& geometry)
{
    QComboBox* box = layout::makeList(parent, objectName, {}, geometry);
    box->setEditable(isEditable);
    return box;
}

cScrollBar* scrollBar(QWidget* parent, const char* objectName, int minimum, int maximum, int smallStep, int position,
                      const QRect& geometry)
{
    auto* bar = new cScrollBar(minimum, maximum, smallStep, position, parent);
    bar->setObjectName(QString::fromLatin1(objectName));
    bar->setGeometry(geometry);
    return bar;
}

QString rpmText(long long rpm)
{
    return QString::number(rpm) + QStringLiteral(" obr/min");
}

QString millisecondsText(int ms)
{
    return QString::number(ms) + QStringLiteral(" ms");
}

}  // namespace

void storeModeFlag(cDevKL790s& device, int modeByte, std::uint8_t mask, bool isSet)
{
    cTreeEdit edit(device);
    cVariable<unsigned char>& mode = modeVariable(device, modeByte);
    unsigned char& bits = *mode.value();
    bits = isSet ? (bits | mask) : (bits & std::uint8_t(~mask));
    mode.setWriteRequest(kWindowRequest);
}

TSimulForm::TSimulForm(cDevKL790s* device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), device(device)
{
    setObjectName(QStringLiteral("SimulForm"));
    setWindowTitle(designText("SIMULATOR"));
    resize(1024, 768);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(0, 0, 128));
    look.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(look);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);

    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return formKeyDown(event); });
    buildHeader();
    buildParameters();
    buildStatusAndEdits();
    buildModes();
    buildButtons();
    connectHandlers();

    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
}

TSimulForm::~TSimulForm()
{
    if (SimulForm == this) SimulForm = nullptr;
}

void TSimulForm::buildHeader()
{
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("Shape4"));
    band->setGeometry(0, 0, 1024, 60);
    band->setStyleSheet(QStringLiteral("background-color: #000060;"));

    QLabel* title = makeLabel(this, "VrLabel1", designText("SIMULATOR"), QRect(20, 5, 400, 50));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(40);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #FF8000;"));

    QLabel* clock = makeLabel(this, "VrClock1", QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                          QRect(600, 20, 120, 20));
    auto* clockTimer = new QTimer(clock);
    connect(clockTimer, &QTimer::timeout, clock,
            [clock] { clock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); });
    clockTimer->start(1000);

    HelpDescLL = makeLabel(this, "HelpDescLL", designText("F1 - Help"), QRect(800, 20, 150, 20));
    HelpDescLL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    HelpDescLL->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));

    ExitBtn = new QPushButton(QStringLiteral("X"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setGeometry(980, 10, 35, 35);
}

void TSimulForm::buildParameters()
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(20, 80, 600, 480);
    auto row = [](int index) { return 25 + index * 45; };
    auto caption = [](int y) { return QRect(10, y, 200, 22); };
    auto control = [](int y) { return QRect(220, y, 250, 22); };
    auto value = [](int y) { return QRect(480, y, 110, 22); };

    makeLabel(group, "Label1", designText("TRYB TESTU"), caption(row(0)));
    CB_TestType = comboBox(group, "CB_TestType", false, control(row(0)));
    for (const char* type : kTestTypes) CB_TestType->addItem(QString::fromUtf8(type));
    CB_TestType->setCurrentIndex(-1);

    makeLabel(group, "Label7", designText("Number of cylinders"), caption(row(1)));
    CB_Cyl_No = comboBox(group, "CB_Cyl_No", true, control(row(1)));
    for (int n = 1; n <= 8; ++n) CB_Cyl_No->addItem(QString::number(n));

    makeLabel(group, "Label8", designText("LICZBA CEWEK"), caption(row(2)));
    CoilCntCB = comboBox(group, "CoilCntCB", true, control(row(2)));
    for (int n = 0; n <= 8; ++n) CoilCntCB->addItem(QString::number(n));

    makeLabel(group, "Label6", designText("PRDKOŚĆ OBROTOWA"), caption(row(3)));
    SB_RPM = scrollBar(group, "SB_RPM", 1, 6000, 1, 20, control(row(3)));
    Label_RPM = makeLabel(group, "Label_RPM", QStringLiteral("2000 obr/min"), value(row(3)));

    makeLabel(group, "Label5", designText("CZAS WTRYSKU"), caption(row(4)));
    SB_InjTime = scrollBar(group, "SB_InjTime", 1, 50000, 10, 2000, control(row(4)));
    Label_InjTime = makeLabel(group, "Label_InjTime", QStringLiteral("2 ms"), value(row(4)));

    makeLabel(group, "Label11", designText("PIN22:"), caption(row(5)));
    makeLabel(group, "Label9", designText("CZAS WŁĄCZENIA 5V"), caption(row(6)));
    OnTimeSB = scrollBar(group, "OnTimeSB", 0, 60000, 10, 2000, control(row(6)));
    OnTimeLL = makeLabel(group, "OnTimeLL", QStringLiteral("0 ms"), value(row(6)));
    makeLabel(group, "Label10", designText("CZAS WYŁĄCZENIA 5V"), caption(row(7)));
    OffTimeSB = scrollBar(group, "OffTimeSB", 0, 60000, 10, 2000, control(row(7)));
    OffTimeLL = makeLabel(group, "OffTimeLL", QStringLiteral("0 ms"), value(row(7)));

    RB_CyclesSet = new cRadioButton(designText("LICZBA CYKLI"), group);
    RB_CyclesSet->setObjectName(QStringLiteral("RB_CyclesSet"));
    RB_CyclesSet->setGeometry(caption(row(8)));
    RB_CyclesSet->setChecked(true);
    SB_CycleSet = scrollBar(group, "SB_CycleSet", 0, 1000000, 1, 10000, control(row(8)));
    Label_CycleSet = makeLabel(group, "Label_CycleSet", QStringLiteral("10000"), value(row(8)));

    RB_TestTime = new cRadioButton(designText("CZAS TESTU"), group);
    RB_TestTime->setObjectName(QStringLiteral("RB_TestTime"));
    RB_TestTime->setGeometry(caption(row(9)));
    SB_TestTime = scrollBar(group, "SB_TestTime", 0, 50000, 1, 1, control(row(9)));
    Label_TimeSet = makeLabel(group, "Label_TimeSet", QStringLiteral("0 s"), value(row(9)));
}

void TSimulForm::buildStatusAndEdits()
{
    auto* status = new QGroupBox(designText(" STAUS TESTU "), this);
    status->setObjectName(QStringLiteral("GroupBox2"));
    status->setGeometry(20, 570, 400, 110);
    makeLabel(status, "Label2", designText("Liczba cyki:"), QRect(10, 25, 200, 20));
    makeLabel(status, "Label_Cycles", QStringLiteral("0"), QRect(220, 25, 100, 20));
    makeLabel(status, "Label3", designText("Czas testu:"), QRect(10, 50, 200, 20));
    makeLabel(status, "Label_TestTime", QStringLiteral("0"), QRect(220, 50, 100, 20));
    makeLabel(status, "Label4", designText("Do zakończenia pozostało:"), QRect(10, 75, 200, 20));
    makeLabel(status, "Label_Time2Go", QStringLiteral("0"), QRect(220, 75, 100, 20));
    // Placed beyond the group's right edge by the design, so it never shows.
    makeLabel(status, "Label_Connection", designText("Brak połączenia z urządzeniem"), QRect(410, 25, 250, 20));

    auto* edits = new QGroupBox(this);
    edits->setObjectName(QStringLiteral("GroupBox3"));
    edits->setGeometry(430, 570, 190, 110);
    makeLabel(edits, "PwmDescLL", designText("PWM:"), QRect(10, 20, 170, 20));
    PwmED = new QLineEdit(edits);
    PwmED->setObjectName(QStringLiteral("PwmED"));
    PwmED->setGeometry(10, 40, 80, 22);
    makeLabel(edits, "MaxCurrentTimeDescLL", designText("max current time:"), QRect(10, 62, 170, 20));
    MaxCurrentTimeED = new QLineEdit(edits);
    MaxCurrentTimeED->setObjectName(QStringLiteral("MaxCurrentTimeED"));
    MaxCurrentTimeED->setGeometry(10, 82, 80, 22);
}

void TSimulForm::buildModes()
{
    constexpr const char* kGroupNames[] = {"GroupBox4", "GroupBox5", "GroupBox6"};
    constexpr const char* kGroupTitles[] = {designText(" Mode 1 "), designText(" Mode 2 "), designText(" Mode 3 ")};
    for (int mode = 0; mode < 3; ++mode) {
        auto* group = new QGroupBox(kGroupTitles[mode], this);
        group->setObjectName(QString::fromLatin1(kGroupNames[mode]));
        group->setGeometry(640, 80 + mode * 205, 370, 200);
        for (int bit = 0; bit < 8; ++bit) {
            auto* box = new cMouseUpCheckBox(QString::fromUtf8(kModeBoxes[mode][bit].caption), group);
            box->setObjectName(QString::fromLatin1(kModeBoxes[mode][bit].name));
            box->setGeometry(10, 20 + bit * 22, 350, 20);
            box->setOnMouseUp([this, mode, bit] { modeMouseUp(mode, bit); });
            modeBoxes[mode][bit] = box;
        }
    }
}

void TSimulForm::buildButtons()
{
    auto button = [this](const char* name, const char* caption, const QRect& geometry) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };
    Button_Stop = button("Button_Stop", designText("Stop"), QRect(300, 700, 120, 40));
    Button_Start = button("Button_Start", designText("Start"), QRect(440, 700, 120, 40));
    Button_Strore = button("Button_Strore", designText("Zapisz w ECU"), QRect(580, 700, 150, 40));
}

void TSimulForm::connectHandlers()
{
    SB_RPM->setOnChange([this] { SB_RPMChange(); });
    SB_InjTime->setOnChange([this] { SB_InjTimeChange(); });
    SB_CycleSet->setOnChange([this] { SB_CycleSetChange(); });
    SB_TestTime->setOnChange([this] { SB_TestTimeChange(); });
    SB_CycleSet->setOnKeyDown([this](int key) { SB_CycleSetKeyDown(key); });
    OnTimeSB->setOnChange([this] { OnTimeSBChange(false); });
    OffTimeSB->setOnChange([this] { OnTimeSBChange(true); });
    connect(RB_CyclesSet, &QRadioButton::toggled, this, [this] { RB_CyclesSetClick(); });
    connect(RB_TestTime, &QRadioButton::toggled, this, [this] { RB_TestTimeClick(); });
    connect(Button_Start, &QPushButton::clicked, this, [this] { Button_StartClick(); });
    connect(Button_Stop, &QPushButton::clicked, this, [this] { Button_StopClick(); });
    connect(Button_Strore, &QPushButton::clicked, this, [this] { Button_StroreClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { hidePanel(); });
    // The lists react to the user alone: choosing an item, or typing into the editable ones.
    connect(CB_TestType, &QComboBox::activated, this, [this](int index) { CB_TestTypeChange(index); });
    connect(CB_Cyl_No, &QComboBox::activated, this, [this] { CB_Cyl_NoChange(); });
    connect(CB_Cyl_No->lineEdit(), &QLineEdit::textEdited, this, [this] { CB_Cyl_NoChange(); });
    connect(CoilCntCB, &QComboBox::activated, this, [this](int index) { CoilCntCBChange(index); });
    connect(CoilCntCB->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        CoilCntCBChange(CoilCntCB->findText(text, Qt::MatchFixedString));
    });
    PwmED->installEventFilter(this);
    MaxCurrentTimeED->installEventFilter(this);
}

void TSimulForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Only the panel closes itself (Esc, the exit button); the window manager's close (Alt+F4 on
// Linux) is refused, as F4 is.
void TSimulForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TSimulForm::hidePanel()
{
    hide();
}

bool TSimulForm::formKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hidePanel();
        return false;
    }
    return event->key() == Qt::Key_F4;
}

void TSimulForm::FormShow()
{
    if (device == nullptr) return;
    cDevKL790s snapshot;
    {
        cTreeLock lock(*device);
        snapshot.copyFrom(*device);
    }

    const auto& config = snapshot.config;
    const auto& simul = snapshot.simul;
    PwmED->setText(QString::number(*config.injector.sustainCurrentPercentage.value()));
    MaxCurrentTimeED->setText(QString::number(*config.injector.maxCurrentTime.value()));
    {
        const QSignalBlocker blockType(CB_TestType);
        const QSignalBlocker blockCylinders(CB_Cyl_No);
        const QSignalBlocker blockCoils(CoilCntCB);
        const unsigned type = *simul.type.value();
        CB_TestType->setCurrentIndex(type < unsigned(kTestTypeCount) ? int(type) : -1);
        CB_Cyl_No->setCurrentIndex(
            CB_Cyl_No->findText(QString::number(*config.engine.cylCount.value()), Qt::MatchFixedString));
        const unsigned coils = *config.rpmSensor.coilCount.value();
        CoilCntCB->setCurrentIndex(coils < unsigned(CoilCntCB->count()) ? int(coils) : -1);
    }
    SB_RPM->setPosition(*simul.rpm.value());
    Label_RPM->setText(rpmText(*simul.rpm.value()));
    SB_InjTime->setPosition(*simul.gasInjTime.value());
    SB_CycleSet->setPosition(static_cast<std::int32_t>(*simul.cycleSet.value()));
    OnTimeSB->setPosition(*simul.timer1.value());
    OnTimeLL->setText(millisecondsText(OnTimeSB->value()));
    OffTimeSB->setPosition(*simul.timer2.value());
    OffTimeLL->setText(millisecondsText(OffTimeSB->value()));
    const unsigned char modes[3] = {*simul.mode1.value(), *simul.mode2.value(), *simul.mode3.value()};
    for (int mode = 0; mode < 3; ++mode)
        for (int bit = 0; bit < 8; ++bit) modeBoxes[mode][bit]->setChecked((modes[mode] >> bit) & 1u);
}

void TSimulForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (code == ddIdentified) {
        FormShow();
        return;
    }
    if (code != ddRead || device == nullptr) return;

    if (value == messageValueOf(device->display)) {
        const bool isKnob = modeBoxes[0][kKnobModeBit]->isChecked();
        if (!isKnob && !modeBoxes[0][kRpmWaveModeBit]->isChecked()) return;
        cTreeEdit edit(*device);
        device->simul.rpm.setReadRequest(kWindowRequest);
        if (isKnob) device->simul.gasInjTime.setReadRequest(kWindowRequest);
    } else if (value == messageValueOf(device->simul.rpm)) {
        // The bar's change handler locks the tree again from inside this lock: the lock is
        // recursive for the thread that holds it.
        cTreeEdit edit(*device);
        const unsigned short rpm = *device->simul.rpm.value();
        SB_RPM->setPosition(rpm);
        Label_RPM->setText(rpmText(rpm));
    } else if (value == messageValueOf(device->simul.gasInjTime)) {
        cTreeEdit edit(*device);
        const unsigned short injTime = *device->simul.gasInjTime.value();
        SB_InjTime->setPosition(injTime);
        setInjTimeLabel(injTime);
    }
}

void TSimulForm::SB_RPMChange()
{
    const int position = SB_RPM->value();
    if (device != nullptr) {
        cTreeEdit edit(*device);
        *device->simul.rpm.value() = static_cast<unsigned short>(position);
    }
    Label_RPM->setText(rpmText(position));
}

void TSimulForm::SB_InjTimeChange()
{
    const int position = SB_InjTime->value();
    if (device != nullptr) {
        cTreeEdit edit(*device);
        *device->simul.gasInjTime.value() = static_cast<unsigned short>(position);
    }
    setInjTimeLabel(position);
}

void TSimulForm::setInjTimeLabel(int microseconds)
{
    Label_InjTime->setText(formatNumber(microseconds * 0.001, 2) + QStringLiteral(" ms"));
}

void TSimulForm::SB_CycleSetChange()
{
    const int position = SB_CycleSet->value();
    Label_CycleSet->setText(QString::number(position));
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->simul.cycleSet.value() = static_cast<unsigned int>(position);
    *device->simul.cycle.value() = 0;
    device->simul.cycle.setWriteRequest(kWindowRequest);
}

void TSimulForm::SB_TestTimeChange()
{
    Label_TimeSet->setText(QString::number(SB_TestTime->value()) + QStringLiteral(" s"));
}

void TSimulForm::SB_CycleSetKeyDown(int key)
{
    if (key == Qt::Key_Up) SB_CycleSet->setPosition(SB_CycleSet->value() + kCycleSetKeyStep);
    else if (key == Qt::Key_Down) SB_CycleSet->setPosition(SB_CycleSet->value() - kCycleSetKeyStep);
}

void TSimulForm::OnTimeSBChange(bool isOffTime)
{
    cScrollBar* bar = isOffTime ? OffTimeSB : OnTimeSB;
    QLabel* shown = isOffTime ? OffTimeLL : OnTimeLL;
    if (device == nullptr) {
        shown->setText(millisecondsText(bar->value()));
        return;
    }
    cTreeEdit edit(*device);
    auto& timer = isOffTime ? device->simul.timer2 : device->simul.timer1;
    *timer.value() = static_cast<unsigned short>(bar->value());
    shown->setText(millisecondsText(bar->value()));
}

void TSimulForm::RB_CyclesSetClick()
{
    const bool isCycles = RB_CyclesSet->isChecked();
    SB_CycleSet->setEnabled(isCycles);
    Label_CycleSet->setEnabled(isCycles);
    SB_TestTime->setEnabled(!isCycles);
    Label_TimeSet->setEnabled(!isCycles);
}

void TSimulForm::RB_TestTimeClick()
{
    const bool isTestTime = RB_TestTime->isChecked();
    SB_TestTime->setEnabled(isTestTime);
    Label_TimeSet->setEnabled(isTestTime);
    SB_CycleSet->setEnabled(!isTestTime);
    Label_CycleSet->setEnabled(!isTestTime);
}

// Start and Stop place no request: the daemon's change detection sends what differs.
void TSimulForm::Button_StartClick()
{
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->simul.type.value() = static_cast<unsigned char>(CB_TestType->currentIndex());
    *device->simul.cycleSet.value() = RB_CyclesSet->isChecked() ? static_cast<unsigned int>(SB_CycleSet->value()) : 0u;
}

void TSimulForm::Button_StopClick()
{
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->simul.type.value() = 0;
}

void TSimulForm::Button_StroreClick()
{
    // The "no password" value: the controller stores its settings and drops its protection.
    std::array<std::uint8_t, kPasswordBytes> noPassword;
    noPassword.fill(kNoPasswordByte);
    if (device != nullptr) storeSettingsInController(*device, noPassword);
}

void TSimulForm::CB_TestTypeChange(int index)
{
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->simul.type.value() = static_cast<unsigned char>(index);
    *device->simul.cycle.value() = 0;
    device->simul.cycle.setWriteRequest(kWindowRequest);
}

// The text is converted before the tree is locked, so a refusal leaves the tree as it was. The
// refusal is shown once the key that raised it has been handled, not from inside the typing.
void TSimulForm::CB_Cyl_NoChange()
{
    std::int32_t cylinders = 0;
    try {
        cylinders = strToInt(CB_Cyl_No->currentText());
    } catch (const std::exception& error) {
        const QString message = exceptionMessage(error);
        QMetaObject::invokeMethod(this, [message] { showErrorBox(message); }, Qt::QueuedConnection);
        return;
    }
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->config.engine.cylCount.value() = static_cast<unsigned char>(cylinders);
}

void TSimulForm::CoilCntCBChange(int index)
{
    if (device == nullptr) return;
    cTreeEdit edit(*device);
    *device->config.rpmSensor.coilCount.value() = static_cast<unsigned char>(index);
}

void TSimulForm::modeMouseUp(int modeByte, int bit)
{
    if (device != nullptr)
        storeModeFlag(*device, modeByte, std::uint8_t(1u << bit), modeBoxes[modeByte][bit]->isChecked());
}

bool TSimulForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == PwmED || watched == MaxCurrentTimeED) && event->type() == QEvent::KeyPress)
        return PwmEDKeyDown(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Only the main keyboard's digits and the editing keys reach the two edits; what is typed there is
// shown and never stored. Tab stays with the window's focus chain.
bool TSimulForm::PwmEDKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool isKeypad = event->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !isKeypad) return false;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;
    default: return true;
    }
}

}  // namespace fulmora
