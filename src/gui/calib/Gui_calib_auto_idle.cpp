#include "gui/calib/Gui_calib_auto_idle.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "calib/Calib_drive_form.h"
#include "calib/Calib_idle_behemoth.h"
#include "device/Dev_console.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr unsigned kFirstCurrentFirmware = 1100000;
constexpr unsigned kFirstThousandthsFirmware = 10900;
constexpr int kStartTemperature = 50;
constexpr int kKeepTemperature = 45;
constexpr int kSwitchFuelMs = 1000;
constexpr int kPhaseSlots = 11;

constexpr std::uint32_t kGasBar = 8421440;
constexpr std::uint32_t kBand = 0x400000;

constexpr double kChartMinRpm = 500;
constexpr double kChartMaxRpm = 6500;
constexpr double kChartMaxMs = 10;

cShadowButton* button(QWidget* parent, const char* name, const char* text, QRect place)
{
    cShadowButton* b = makeShadowButton(parent, name, text, place);
    setPixelFont(b, 15, true);
    return b;
}

// A label with its band behind it (InfoLL on Shape2, InfoIdleLL on Shape3).
QLabel* bandedLabel(QWidget* parent, const char* bandName, const char* name, const char* text, QRect place)
{
    makeShape(parent, bandName, place, kBand);
    auto* l = makeLabel(parent, name, QString::fromUtf8(text), place.adjusted(8, 0, -8, 0), 16, kYellow,
                        Qt::AlignHCenter);
    l->setWordWrap(true);
    return l;
}

}  // namespace

TAutoIdleForm* AutoIdleForm = nullptr;

bool isStartAllowed(int reducerTemperature, bool wasAllowed)
{
    if (reducerTemperature >= kStartTemperature) return true;
    return wasAllowed && reducerTemperature >= kKeepTemperature;
}

QString lowTemperatureText(int reducerTemperature)
{
    return translate(designText("Engine's temperature")) + QStringLiteral(" (") + QString::number(reducerTemperature) +
           QStringLiteral("°C) ") + translate(designText("is too low (min.")) + QStringLiteral(" 50°C)");
}

float idleFactorFromRaw(unsigned raw, unsigned firmware)
{
    return static_cast<float>(raw) / (firmware >= kFirstThousandthsFirmware ? 1000.0f : 1024.0f);
}

// ---- cColourBar ----

cColourBar::cColourBar(QWidget* parent) : QWidget(parent) {}

void cColourBar::setRange(int minimum, int maximum)
{
    low = minimum;
    high = maximum;
    update();
}

void cColourBar::setPosition(int position)
{
    value = position;
    update();
}

void cColourBar::setColours(const QColor& startColour, const QColor& endColour)
{
    start = startColour;
    end = endColour;
    update();
}

void cColourBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Qt::white));
    painter.setPen(QColor(Qt::gray));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (high <= low) return;
    const double fraction = std::clamp(static_cast<double>(value - low) / (high - low), 0.0, 1.0);
    const int filled = static_cast<int>(fraction * (width() - 2));
    if (filled <= 0) return;
    QLinearGradient gradient(1, 0, width() - 1, 0);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter.fillRect(QRect(1, 1, filled, height() - 2), gradient);
}

// ---- cInjectionChart ----

cInjectionChart::cInjectionChart(QWidget* parent) : QWidget(parent) {}

QRect cInjectionChart::plotArea() const
{
    return rect().adjusted(48, 10, -22, -36);
}

int cInjectionChart::xOf(double rpm) const
{
    const QRect plot = plotArea();
    return plot.left() + static_cast<int>((rpm - kChartMinRpm) * plot.width() / (kChartMaxRpm - kChartMinRpm));
}

int cInjectionChart::yOf(double ms) const
{
    const QRect plot = plotArea();
    return plot.bottom() - static_cast<int>(ms * plot.height() / kChartMaxMs);
}

void cInjectionChart::clearPoints()
{
    shown.clear();
    update();
}

void cInjectionChart::addPoint(QPointF point)
{
    shown.push_back(point);
    update();
}

void cInjectionChart::setBand(double loRpm, double hiRpm)
{
    bandLo = loRpm;
    bandHi = hiRpm;
    isBandShown = true;
    update();
}

void cInjectionChart::clearBand()
{
    isBandShown = false;
    update();
}

void cInjectionChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Qt::black));
    const QRect plot = plotArea();
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(plot);
    painter.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
    for (int rpm = 1500; rpm < kChartMaxRpm; rpm += 1000) painter.drawLine(xOf(rpm), plot.top(), xOf(rpm), plot.bottom());
    for (int ms = 2; ms < kChartMaxMs; ms += 2) painter.drawLine(plot.left(), yOf(ms), plot.right(), yOf(ms));
    painter.setPen(QColor(Qt::white));
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    for (int rpm = 500; rpm <= kChartMaxRpm; rpm += 1000)
        painter.drawText(QRect(xOf(rpm) - 30, plot.bottom() + 2, 60, 14), Qt::AlignCenter, QString::number(rpm));
    for (int ms = 0; ms <= kChartMaxMs; ms += 2)
        painter.drawText(QRect(0, yOf(ms) - 7, plot.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(ms));
    painter.drawText(QRect(plot.left(), height() - 18, plot.width(), 16), Qt::AlignCenter,
                     translate(designText("Engine speed [rpm]")));
    painter.save();
    painter.translate(12, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter,
                     translate(designText("Petrol Injection [ms]")));
    painter.restore();
    painter.setClipRect(plot);
    if (isBandShown) {
        painter.setPen(QPen(QColor(0, 255, 0), 1));
        for (double rpm : {bandLo, bandHi}) painter.drawLine(xOf(rpm), plot.top(), xOf(rpm), plot.bottom());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 255, 0));
    for (const QPointF& p : shown) painter.drawRect(QRect(xOf(p.x()) - 3, yOf(p.y()) - 3, 7, 7));
}

// ---- TAutoIdleForm ----

TAutoIdleForm::TAutoIdleForm(QWidget* calibScreen, QWidget* parent) : QWidget(parent), calibScreen(calibScreen)
{
    setObjectName(QStringLiteral("AutoIdleForm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(1016, 541);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorFromDesign(kNavy));
    setPalette(palette);
    buildHeader();
    ViewPC = named(new QStackedWidget(this), "ViewPC", {0, 84, 1016, 457});
    ViewPC->addWidget(buildObsoletePage());
    ViewPC->addWidget(buildCurrentPage());
    SwitchFuelTM = new cTimer(this, kSwitchFuelMs, false);
    SwitchFuelTM->setObjectName(QStringLiteral("SwitchFuelTM"));
    SwitchFuelTM->setOnTimer([this] { SwitchFuelTMTimer(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) {
        return formKeyDown(event->key(), event->modifiers());
    });
}

TAutoIdleForm::~TAutoIdleForm() = default;

void TAutoIdleForm::buildHeader()
{
    makeLabel(this, "VrLabel1", QString::fromUtf8(designText("AUTOCALIBRATION")), {8, 4, 300, 30}, 22, kYellow);
    makeLabel(this, "Label_Status_aulocal", QString::fromUtf8(designText("IDLING")), {320, 4, 300, 30}, 22, kWhite);
    StartBtn = button(this, "StartBtn", designText("F7 Start"), {8, 44, 170, 34});
    connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    ExitBtn = button(this, "ExitBtn", "X", {976, 4, 32, 28});
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    Shape6 = makeShape(this, "Shape6", {700, 40, 260, 40}, kTeal);
    Label9 = makeLabel(this, "Label9", QString::fromUtf8(designText("Correction value")), {710, 44, 160, 32}, 15, kWhite);
    KED = named(new QLineEdit(QStringLiteral("1,00"), this), "KED", {880, 46, 70, 28});
    KED->setReadOnly(true);
    KED->setEnabled(false);
    // Disabled so that nobody types into it, but the value is the window's result: keep it legible.
    QPalette edit = KED->palette();
    edit.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::black));
    KED->setPalette(edit);
    KED->setAlignment(Qt::AlignCenter);
    DbgOutMM = named(new QTextEdit(this), "DbgOutMM", {200, 40, 480, 40});
    DbgOutMM->setPlainText(QString(15, QLatin1Char('\n')));
    DbgOutMM->setEnabled(false);
    DbgOutMM->hide();
}

QWidget* TAutoIdleForm::buildObsoletePage()
{
    ObsTS = new QWidget;
    ObsTS->setObjectName(QStringLiteral("ObsTS"));
    StatusLL = makeLabel(ObsTS, "StatusLL", QString::fromUtf8(designText("Petrol inj. time:")), {8, 4, 330, 26}, 16,
                         kWhite);
    Label_Petrol_idle_Low = makeLabel(ObsTS, "Label_Petrol_idle_Low", QStringLiteral("0 ms"), {340, 4, 110, 26}, 16,
                                      kYellow);
    Label24 = makeLabel(ObsTS, "Label24", QString::fromUtf8(designText("at:")), {450, 4, 40, 26}, 16, kWhite);
    Label_RPM_Adapt = makeLabel(ObsTS, "Label_RPM_Adapt", QStringLiteral("0 rpm"), {490, 4, 120, 26}, 16, kYellow);
    for (QLabel* l : {Label_Petrol_idle_Low, Label24, Label_RPM_Adapt}) l->hide();
    makeLabel(ObsTS, "Label6", QString::fromUtf8(designText("Calibration progress for the point:")),
              {8, 34, 330, 22}, 14, kWhite);
    ProgressBar = named(new cColourBar(ObsTS), "ProgressBar", {340, 36, 400, 18});
    InjCH = named(new cInjectionChart(ObsTS), "InjCH", {8, 62, 496, 386});
    DotSH = makeShape(InjCH, "DotSH", {0, 0, 20, 20}, kRed, cShapeWidget::eShape::Circle);
    LambdaCH = named(new cLambdaChart(ObsTS, cLambdaChart::eTrimAxis::None), "LambdaCH", {512, 62, 496, 386});
    return ObsTS;
}

QWidget* TAutoIdleForm::buildCurrentPage()
{
    BehemothTS = new QWidget;
    BehemothTS->setObjectName(QStringLiteral("BehemothTS"));
    BehemothPhasePC = named(new QStackedWidget(BehemothTS), "BehemothPhasePC", {0, 0, 1016, 457});
    BehemothPhasePC->addWidget(buildCalibrationStage());
    BehemothPhasePC->addWidget(buildPostCalibrationStage());
    return BehemothTS;
}

// The phase row: the petrol bar and ten gas bars side by side in the background, each growing
// from its bottom edge, with its label above it and the factor below the petrol bar.
QWidget* TAutoIdleForm::buildCalibrationStage()
{
    BehemothCalibTS = new QWidget;
    BehemothCalibTS->setObjectName(QStringLiteral("BehemothCalibTS"));
    InfoLL = bandedLabel(BehemothCalibTS, "Shape2", "InfoLL", designText("Press 'Start' to begin"), {8, 4, 1000, 44});
    PhaseBgndSH = makeShape(BehemothCalibTS, "PhaseBgndSH", {155, 100, 705, 273}, kTeal);
    const int bottom = PhaseBgndSH->y() + PhaseBgndSH->height();
    for (int slot = 0; slot < kPhaseSlots; ++slot) {
        const QByteArray barName = slot == 0 ? QByteArray("PhasePetSH") : "PhaseGas" + QByteArray::number(slot) + "SH";
        const QByteArray labelName = slot == 0 ? QByteArray("PetTimeLL") : "GasTime" + QByteArray::number(slot) + "LL";
        const int left = PhaseBgndSH->x() + 3 + slot * 64;
        auto* bar = makeShape(BehemothCalibTS, barName.constData(), {left, bottom, 59, 0},
                              slot == 0 ? kRed : kGasBar);
        phaseBars[static_cast<std::size_t>(slot)] = bar;
        auto* l = makeLabel(BehemothCalibTS, labelName.constData(), QStringLiteral("5,00"), {left - 3, bottom - 20, 65, 18},
                            14, kWhite, Qt::AlignHCenter);
        phaseLabels[static_cast<std::size_t>(slot)] = l;
    }
    PetKBgndSH = makeShape(BehemothCalibTS, "PetKBgndSH", {PhaseBgndSH->x(), bottom + 6, 65, 24}, kSilver);
    PetKLL = makeLabel(BehemothCalibTS, "PetKLL", QStringLiteral("0,00"), PetKBgndSH->geometry(), 15, 0,
                       Qt::AlignHCenter);
    return BehemothCalibTS;
}

QWidget* TAutoIdleForm::buildPostCalibrationStage()
{
    BehemothPostcalibTS = new QWidget;
    BehemothPostcalibTS->setObjectName(QStringLiteral("BehemothPostcalibTS"));
    InfoIdleLL = bandedLabel(
        BehemothPostcalibTS, "Shape3", "InfoIdleLL",
        designText("Turn the car on the idle condition and turn off any internal loads like lamps, A.C."),
        {8, 40, 1000, 90});
    OkBtn = button(BehemothPostcalibTS, "OkBtn", designText("F5   OK"), {423, 180, 170, 40});
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    BehemothIdlePB = named(new cColourBar(BehemothPostcalibTS), "BehemothIdlePB", {258, 250, 500, 24});
    BehemothIdlePB->setColours(QColor(255, 0, 0), QColor(255, 255, 0));
    BehemothIdlePB->setPosition(50);
    BehemothIdlePB->hide();
    return BehemothPostcalibTS;
}

void TAutoIdleForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    if (const QScreen* screen = this->screen()) resize(screen->geometry().width(), height());
    QApplication::processEvents();
    centerOnScreen(this);
    QApplication::processEvents();
    move(0, y());
    for (int slot = 0; slot < kPhaseSlots; ++slot) {
        cShapeWidget* bar = phaseBar(slot);
        bar->setGeometry(bar->x(), PhaseBgndSH->y() + PhaseBgndSH->height(), bar->width(), 0);
        phaseLabel(slot)->hide();
    }
    PetKLL->hide();
    PetKBgndSH->hide();
}

// A shown form takes the keys at once, as the fitter presses F7 right after opening it.
void TAutoIdleForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    FormShow();
    activateWindow();
}

void TAutoIdleForm::FormShow()
{
    FIsShown = true;
    setTranslatedText(StatusLL, kIdlePressStart);
    setTranslatedText(StartBtn, kIdleStartCaption);
    InjCH->clearPoints();
    placeDot(kChartMinRpm, 0);
    if (!gDevice) return;
    unsigned lambdaType = 0;
    unsigned firmware = 0;
    {
        const cTreeLock lock(*gDevice);
        lambdaType = *gDevice->config.lambdaSensor.type.value();
        firmware = *gDevice->controller.softwareVer.value();
    }
    const sLambdaAxis axis = lambdaAxisForSensor(lambdaType);
    LambdaCH->setLeftMaximum(axis.maximum);
    LambdaCH->setLeftMinimum(axis.minimum);
    ViewPC->setCurrentWidget(firmware >= kFirstCurrentFirmware ? BehemothTS : ObsTS);
    BehemothPhasePC->setCurrentWidget(BehemothCalibTS);
}

void TAutoIdleForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TAutoIdleForm::FormClose()
{
    FIsShown = false;
    if (!gDevice) return;
    if (calib) {
        calib->stop();
        calib.reset();
    }
    {
        const cTreeEdit edit(*gDevice);
        *gDevice->calib.autoCalib.step.value() = 0;
    }
    ProgressBar->setPosition(0);
    StartBtn->setFaceColor(colorFromRgb(kIdleBlack));
    for (QLabel* l : {Label_Petrol_idle_Low, Label24, Label_RPM_Adapt}) l->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{KED, Shape6, Label9, StartBtn}) w->show();
    unsigned raw = 0;
    unsigned firmware = 0;
    {
        const cTreeLock lock(*gDevice);
        raw = *gDevice->calib.autoCalib.k.value();
        firmware = *gDevice->controller.softwareVer.value();
    }
    auto* edit = calibScreen ? calibScreen->findChild<QLineEdit*>(QStringLiteral("KED")) : nullptr;
    if (edit) edit->setText(formatNumber(idleFactorFromRaw(raw, firmware), 2));
}

void TAutoIdleForm::ExitBtnClick()
{
    close();
}

void TAutoIdleForm::StartBtnClick()
{
    if (!gDevice) return;
    if (calib) {
        calib->stop();
        if (calib->isFinished()) calib.reset();
        return;
    }
    // The procedure's first steps select the fuel and may set the algorithm, which the
    // configuration read would overwrite; it starts only outside the read.
    if (isRefusedWhileReading(*gDevice)) return;
    unsigned firmware = 0;
    {
        const cTreeLock lock(*gDevice);
        firmware = *gDevice->controller.softwareVer.value();
    }
    calib = makeProcedure ? makeProcedure(*this, firmware) : makeForFirmware(firmware);
    if (calib) calib->start();
}

std::unique_ptr<cIdleCalib> TAutoIdleForm::makeForFirmware(unsigned firmware)
{
    if (!gPetEcu) return nullptr;
    if (firmware >= kFirstCurrentFirmware)
        return std::make_unique<cBehemothIdleCalib>(*this, *gDevice, *gPetEcu, railChange ? railChange : [] {});
    return std::make_unique<cObsoleteIdleCalib>(*this, *this, *gDevice, *gPetEcu);
}

void TAutoIdleForm::OkBtnClick()
{
    if (auto* current = dynamic_cast<cBehemothIdleCalib*>(calib.get())) current->confirm();
}

void TAutoIdleForm::SwitchFuelTMTimer()
{
    if (gDevice && calib && !calib->fuelStateReached()) requestFuelSwitch();
}

void TAutoIdleForm::requestFuelSwitch()
{
    const cTreeEdit edit(*gDevice);
    fulmora::requestFuelSwitch(*gDevice);
}

// Enter, Space and F7 start even while the gate has the button disabled.
bool TAutoIdleForm::formKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_F7: StartBtnClick(); return true;
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F5: OkBtnClick(); return true;
    case Qt::Key_F12:
        if (gDevice && !(modifiers & Qt::ControlModifier))
            editTreeUnlessReading(*gDevice, [] { pressFuelSwitchKey(*gDevice); });
        return true;
    default: return false;
    }
}

void TAutoIdleForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (!gDevice) return;
    if (code == dmFinished || code == ddConnecting) return resetCalibration();
    if (code != ddRead) return;
    const auto* element = reinterpret_cast<const cElement*>(value);
    if (calib) {
        calib->onElementUpdated(element);
        if (calib->isFinished()) calib.reset();
        return;
    }
    if (element == &gDevice->display) updateStartGate();
}

void TAutoIdleForm::onVisMessage(int code)
{
    if (code == vdTick && gDevice && visActive && visActive()) refreshLive();
}

void TAutoIdleForm::onObdMessage(int, std::intptr_t) {}

void TAutoIdleForm::resetCalibration()
{
    if (calib) {
        calib->stop();
        calib.reset();
    }
    startAllowed = false;
    ProgressBar->setPosition(0);
    StartBtn->setFaceColor(colorFromRgb(kIdleBlack));
    setTranslatedText(StartBtn, kIdleStartCaption);
    for (QLabel* l : {Label24, Label_Petrol_idle_Low, Label_RPM_Adapt}) l->hide();
    setTranslatedText(StatusLL, kIdlePressStart);
}

void TAutoIdleForm::updateStartGate()
{
    int temperature = 0;
    {
        const cTreeLock lock(*gDevice);
        temperature = *gDevice->display.reducerTemp.value();
    }
    const bool wasAllowed = startAllowed;
    startAllowed = isStartAllowed(temperature, wasAllowed);
    if (temperature >= kStartTemperature) {
        StartBtn->setEnabled(true);
        setTranslatedText(InfoLL, "Press 'Start' to begin");
        return;
    }
    if (startAllowed) return;
    StartBtn->setEnabled(false);
    setComposedText(InfoLL, [temperature] { return lowTemperatureText(temperature); });
}

// Three values read in one hold of the lock, so they come from one state of the engine.
void TAutoIdleForm::refreshLive()
{
    unsigned lambdaByte = 0;
    unsigned rpm = 0;
    unsigned petInjTime = 0;
    {
        const cTreeLock lock(*gDevice);
        lambdaByte = *gDevice->display.lambda.value();
        rpm = *gDevice->display.rpm.value();
        petInjTime = *gDevice->display.petInjTime.value();
    }
    const double volts = lambdaByte * 5.0 / 255.0;
    LambdaCH->pushSample(std::clamp(volts, LambdaCH->leftMinimum(), LambdaCH->leftMaximum()));
    placeDot(rpm, petInjTime / 1000.0);
}

void TAutoIdleForm::placeDot(double rpm, double ms)
{
    DotSH->move(static_cast<int>(InjCH->xOf(rpm) - DotSH->width() / 2.0),
                static_cast<int>(InjCH->yOf(ms) - DotSH->height() / 2.0));
}

// ---- cIdleCalibView ----

void TAutoIdleForm::setStartButton(const char* caption, sRgb face)
{
    setTranslatedText(StartBtn, caption);
    StartBtn->setFaceColor(colorFromRgb(face));
}

void TAutoIdleForm::setStatusText(const char* text)
{
    setTranslatedText(StatusLL, text);
}

void TAutoIdleForm::setInfoText(const char* text)
{
    setTranslatedText(InfoLL, text);
}

void TAutoIdleForm::setIdleInfoText(const char* text, const char* tail)
{
    setTranslatedText(InfoIdleLL, text, QString::fromUtf8(tail));
}

void TAutoIdleForm::setPointReadoutVisible(bool visible)
{
    Label_Petrol_idle_Low->setVisible(visible);
    Label_RPM_Adapt->setVisible(visible);
}

void TAutoIdleForm::setFuelSwitchTimerEnabled(bool enabled)
{
    SwitchFuelTM->setEnabled(enabled);
}

void TAutoIdleForm::setDotColor(sRgb color)
{
    DotSH->setBrushColor(colorFromRgb(color));
}

void TAutoIdleForm::repaintChart()
{
    InjCH->clearBand();
    InjCH->repaint();
}

void TAutoIdleForm::setProgressPosition(int position)
{
    ProgressBar->setPosition(position);
}

void TAutoIdleForm::showFactor(float k)
{
    KED->setText(formatNumber(k, 2));
}

void TAutoIdleForm::showCurrentGenerationPage()
{
    ViewPC->setCurrentWidget(BehemothTS);
}

void TAutoIdleForm::showStage(eIdleStage stage)
{
    BehemothPhasePC->setCurrentWidget(stage == eIdleStage::calibration ? BehemothCalibTS : BehemothPostcalibTS);
}

sPhaseArea TAutoIdleForm::phaseArea() const
{
    return {PhaseBgndSH->y(), PhaseBgndSH->height()};
}

int TAutoIdleForm::phaseLabelHeight(int slot) const
{
    return phaseLabel(slot)->height();
}

void TAutoIdleForm::setPhaseBarGeometry(int slot, int top, int height)
{
    cShapeWidget* bar = phaseBar(slot);
    bar->setGeometry(bar->x(), top, bar->width(), height);
}

void TAutoIdleForm::setPhaseBarColor(int slot, sRgb color)
{
    phaseBar(slot)->setBrushColor(colorFromRgb(color));
}

void TAutoIdleForm::showPhaseLabel(int slot, float value, int decimals, const char* suffix, std::optional<int> top)
{
    QLabel* l = phaseLabel(slot);
    l->setText(formatNumber(value, decimals) + QString::fromUtf8(suffix));
    if (top) l->move(l->x(), *top);
    l->show();
}

void TAutoIdleForm::hidePhaseLabel(int slot)
{
    phaseLabel(slot)->hide();
}

void TAutoIdleForm::showPetrolFactor(float k)
{
    PetKLL->setText(formatNumber(k, 2));
    PetKBgndSH->show();
    PetKLL->show();
}

void TAutoIdleForm::setOkButtonVisible(bool visible)
{
    OkBtn->setVisible(visible);
}

void TAutoIdleForm::setPostProgressVisible(bool visible)
{
    BehemothIdlePB->setVisible(visible);
}

void TAutoIdleForm::setPostProgressPosition(int position)
{
    BehemothIdlePB->setPosition(position);
}

// ---- cObsIdleView ----

void TAutoIdleForm::showObsoletePage()
{
    ViewPC->setCurrentWidget(ObsTS);
}

void TAutoIdleForm::setStartButtonVisible(bool visible)
{
    StartBtn->setVisible(visible);
}

void TAutoIdleForm::setFactorVisible(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{KED, Shape6, Label9}) w->setVisible(visible);
}

void TAutoIdleForm::setProgressRange(int minimum, int maximum)
{
    ProgressBar->setRange(minimum, maximum);
}

void TAutoIdleForm::setProgressColor(sRgb color)
{
    ProgressBar->setColours(colorFromRgb(color), colorFromRgb(color));
}

void TAutoIdleForm::showPetrolTime(float ms)
{
    Label_Petrol_idle_Low->setText(formatNumber(ms, 2) + QStringLiteral(" ms"));
    Label_Petrol_idle_Low->show();
}

void TAutoIdleForm::setPetrolTimeVisible(bool visible)
{
    Label_Petrol_idle_Low->setVisible(visible);
}

void TAutoIdleForm::setRpmText(int rpm)
{
    setComposedText(Label_RPM_Adapt,
                    [rpm] { return QString::number(rpm) + QLatin1Char(' ') + translate(designText("rpm")); });
}

void TAutoIdleForm::setRpmVisible(bool visible)
{
    Label_RPM_Adapt->setVisible(visible);
}

void TAutoIdleForm::setAtVisible(bool visible)
{
    Label24->setVisible(visible);
}

void TAutoIdleForm::clearPoints()
{
    InjCH->clearPoints();
}

void TAutoIdleForm::addPoint(float rpm, float ms)
{
    InjCH->addPoint(QPointF(rpm, ms));
}

int TAutoIdleForm::chartX(float rpm) const
{
    return InjCH->xOf(rpm);
}

int TAutoIdleForm::chartY(float ms) const
{
    return InjCH->yOf(ms);
}

int TAutoIdleForm::markerWidth() const
{
    return DotSH->width();
}

int TAutoIdleForm::markerHeight() const
{
    return DotSH->height();
}

void TAutoIdleForm::placeMarker(int left, int top)
{
    DotSH->move(left, top);
}

void TAutoIdleForm::drawBandLines(float loRpm, float hiRpm)
{
    InjCH->setBand(loRpm, hiRpm);
}

}  // namespace fulmora
