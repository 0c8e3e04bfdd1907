#include "gui/calib/Gui_calib_auto_drive.h"

#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "app/App_vis_daemon.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr int kChartSide = 241;
// The bar scale's labels keep the window's usual text size on a 1024 x 768 screen and shrink with
// the window on a smaller one, as their places do.
constexpr int kScalePixels = 12;
constexpr int kSwitchFuelMs = 2000;

QLabel* label(QWidget* parent, const char* name, const char* text, QRect place, std::uint32_t colour = kWhite)
{
    QLabel* l = makeLabel(parent, name, text, place);
    setTextColour(l, colour);
    return l;
}

cShadowButton* startButton(QWidget* parent, const char* name, QRect place)
{
    cShadowButton* b = makeShadowButton(parent, name, QStringLiteral("  F7 Start"), place);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// ChartPB: shows the point chart's picture and nothing else.
class cChartBox : public QWidget {
public:
    cChartBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    }

private:
    const QImage& picture;
};

}  // namespace

TAutoDriveForm::TAutoDriveForm(sDriveFormLinks links, TCalibForm* calibScreen, QWidget* parent)
    : QWidget(parent), cDriveForm(std::move(links)), calibScreen(calibScreen)
{
    setObjectName(QStringLiteral("AutoDriveForm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(1016, 561);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorFromDesign(kNavy));
    setPalette(palette);
    chartBackground = QImage(kChartSide, kChartSide, QImage::Format_RGB32);
    chartBackground.fill(Qt::black);
    chartImage = chartBackground;
    buildCommon();
    PhasePC = new QStackedWidget(this);
    PhasePC->setObjectName(QStringLiteral("PhasePC"));
    PhasePC->setGeometry(8, 300, 1000, 255);
    PhasePC->addWidget(buildObdPage());
    PhasePC->addWidget(buildGuidedPage());
    SwitchFuelTM = new cTimer(this, kSwitchFuelMs, true);
    SwitchFuelTM->setOnTimer([this] { SwitchFuelTMTimer(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return formKeyDown(event->key()); });
    // No control of this window hears a key released: the keys belong to the procedure.
    keyPreview->setOnKeyRelease([](QKeyEvent*) { return true; });
}

TAutoDriveForm::~TAutoDriveForm() = default;

void TAutoDriveForm::buildCommon()
{
    label(this, "VrLabel1", "AUTOCALIBRATION", {8, 4, 300, 28}, kYellow);
    LabelStatus = label(this, "LabelStatus", "CALIBRATION DRIVE", {320, 4, 500, 28}, kYellow);
    ExitBtn = new cShadowButton(QStringLiteral("X"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setGeometry(976, 4, 32, 28);
    ExitBtn->setFocusPolicy(Qt::NoFocus);
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });

    // The rolling short-term trim beside the rolling lambda trace against the probe's range, both
    // of the full height, so the lambda axis keeps the room it has on the live display.
    TrimCH = new cTrimChart(this);
    TrimCH->setObjectName(QStringLiteral("TrimCH"));
    TrimCH->setGeometry(8, 36, 320, 260);
    LambdaCH = new cLambdaChart(this, cLambdaChart::eTrimAxis::None);
    LambdaCH->setObjectName(QStringLiteral("LambdaCH"));
    LambdaCH->setGeometry(328, 36, 320, 260);

    auto* box = new cChartBox(chartImage, this);
    ChartPB = box;
    ChartPB->setObjectName(QStringLiteral("ChartPB"));
    ChartPB->setGeometry(720, 40, kChartSide, kChartSide);
    const char* xTexts[] = {"0", "25", "50", "75", "100", "125", "%"};
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "TP" + QByteArray::number(i) + "LL";
        xAxisLabels[static_cast<std::size_t>(i)] = label(this, name.constData(), xTexts[i], {0, 0, 30, 14});
    }
    const char* yTexts[] = {"4", "8", "12", "16", "20", "ms"};
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "TL" + QByteArray::number(i + 1) + "LL";
        yAxisLabels[static_cast<std::size_t>(i)] = label(this, name.constData(), yTexts[i], {0, 0, 24, 14});
        yAxisLabels[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignRight);
    }
    placeAxisLabels();
    showPointChart(false);

    GroupBox1 = new QGroupBox(QStringLiteral(" Lambda "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(660, 0, 150, 36);
    UseLambdaCB = new QComboBox(GroupBox1);
    UseLambdaCB->setObjectName(QStringLiteral("UseLambdaCB"));
    UseLambdaCB->addItems({QStringLiteral("Use"), QStringLiteral("Don't use")});
    UseLambdaCB->setGeometry(8, 14, 130, 20);
    connect(UseLambdaCB, &QComboBox::activated, this, [this](int index) { UseLambdaCBChange(index); });
    GroupBox1->hide();
    buildDebugOutputs();
}

// Developer read-outs of the procedures' inner values; the window keeps them hidden.
void TAutoDriveForm::buildDebugOutputs()
{
    label(this, "Label23", "tgmax:", {824, 4, 44, 14})->hide();
    label(this, "TGMaxLL", "", {868, 4, 60, 14}, kYellow)->hide();
    label(this, "Label25", "midtg:", {824, 18, 44, 14})->hide();
    label(this, "MidTgLL", "", {868, 18, 60, 14}, kYellow)->hide();
    const struct {
        const char* name;
        QWidget* parent;
        QRect place;
    } memos[] = {{"DbgOutMM", this, {650, 60, 44, 200}}, {"memDbg", TrimCH, {8, 8, 150, 60}}};
    for (const auto& setup : memos) {
        auto* memo = new QPlainTextEdit(setup.parent);
        memo->setObjectName(QString::fromLatin1(setup.name));
        memo->setGeometry(setup.place);
        memo->hide();
    }
}

QWidget* TAutoDriveForm::buildObdPage()
{
    ObdCalibTS = new QWidget;
    ObdCalibTS->setObjectName(QStringLiteral("ObdCalibTS"));
    StartCDBtn = startButton(ObdCalibTS, "StartCDBtn", {8, 8, 140, 32});
    connect(StartCDBtn, &QPushButton::clicked, this, [this] {
        if (!isStartRefused()) StartCDBtnClick();
    });
    UBgndSH = makeShape(ObdCalibTS, "UBgndSH", {200, 8, 480, 100}, kGray);
    DBgndSH = makeShape(ObdCalibTS, "DBgndSH", {200, 108, 480, 100}, kGray);
    // The scale's ends stand right against the bars, the last bin's "15 ms" runs on past its bar.
    std::vector<QLabel*> scale = {label(ObdCalibTS, "Label5", "100 %", {148, 8, 50, 14}),
                                  label(ObdCalibTS, "Label4", "0 %", {148, 196, 50, 14})};
    for (QLabel* end : scale) end->setAlignment(Qt::AlignRight);
    for (int i = 0; i < 15; ++i) {
        const QByteArray name = "Inj" + QByteArray::number(i + 1) + "SH";
        injBars[static_cast<std::size_t>(i)] = makeShape(ObdCalibTS, name.constData(), {202 + i * 32, 208, 30, 0},
                                                         kRed);
        const QByteArray text = i == 14 ? QByteArray("15 ms") : QByteArray::number(i + 1);
        scale.push_back(label(ObdCalibTS, ("InjLL" + QByteArray::number(i + 1)).constData(), text.constData(),
                              {202 + i * 32, 210, i == 14 ? 48 : 30, 14}));
    }
    for (QLabel* mark : scale) setPixelFont(mark, kScalePixels, false);
    label(ObdCalibTS, "Label3", "Points found:", {700, 8, 110, 20});
    PointCountLL = label(ObdCalibTS, "PointCountLL", "0", {810, 8, 80, 20}, kYellow);
    label(ObdCalibTS, "Label1", "K: ", {700, 36, 110, 20});
    CurrentKLL = label(ObdCalibTS, "CurrentKLL", "1,00", {810, 36, 80, 20}, kYellow);
    // Developer read-outs that the window keeps hidden.
    label(ObdCalibTS, "Label21", "Tau:", {700, 64, 110, 20})->hide();
    label(ObdCalibTS, "TauLL", "", {810, 64, 80, 20}, kYellow)->hide();
    resetInjectionBars();
    return ObdCalibTS;
}

QWidget* TAutoDriveForm::buildGuidedPage()
{
    TBmaxCalibTS = new QWidget;
    TBmaxCalibTS->setObjectName(QStringLiteral("TBmaxCalibTS"));
    Shape11 = makeShape(TBmaxCalibTS, "Shape11", {160, 4, 600, 36}, kRed);
    Shape11->hide();
    CommandLL = label(TBmaxCalibTS, "CommandLL", "Press 'Start' to begin", {170, 8, 580, 28});
    TBmaxCalibStartBtn = startButton(TBmaxCalibTS, "TBmaxCalibStartBtn", {8, 8, 140, 32});
    connect(TBmaxCalibStartBtn, &QPushButton::clicked, this, [this] {
        if (!isStartRefused()) TBmaxCalibStartBtnClick();
    });
    MpowStatsPL = new QWidget(TBmaxCalibTS);
    MpowStatsPL->setObjectName(QStringLiteral("MpowStatsPL"));
    MpowStatsPL->setGeometry(8, 48, 760, 124);
    buildStatusPanel();
    MpowStatsPL->hide();
    // The largest change of kB that ends the drive phase early; fixed at its designed item.
    label(TBmaxCalibTS, "Label27", "max delta:", {780, 48, 70, 20})->hide();
    MaxDeltaCB = new QComboBox(TBmaxCalibTS);
    MaxDeltaCB->setObjectName(QStringLiteral("MaxDeltaCB"));
    MaxDeltaCB->setGeometry(850, 48, 50, 20);
    for (int i = 0; i <= 10; ++i) MaxDeltaCB->addItem(QString::number(i));
    MaxDeltaCB->setCurrentIndex(5);
    MaxDeltaCB->hide();
    label(TBmaxCalibTS, "Label28", "%", {904, 48, 20, 20})->hide();
    return TBmaxCalibTS;
}

// The guided procedure's status: rpm and load against the state's windows, K and tau, and two
// rows of point lamps, five small ones for the idle points and five wide ones for the good drive
// points, petrol above and gas below.
void TAutoDriveForm::buildStatusPanel()
{
    makeShape(MpowStatsPL, "Shape31", {0, 0, 760, 124}, kNavy);
    label(MpowStatsPL, "Label2", "RPM:", {8, 8, 70, 22});
    RpmStatusLL = label(MpowStatsPL, "RpmStatusLL", "OK", {80, 8, 110, 22});
    label(MpowStatsPL, "Label22", "Load:", {8, 36, 70, 22});
    LoadStatusLL = label(MpowStatsPL, "LoadStatusLL", "OK", {80, 36, 110, 22});
    label(MpowStatsPL, "Label24", "Mult:", {8, 64, 70, 22});
    MultLL = label(MpowStatsPL, "MultLL", "1.00", {80, 64, 110, 22}, kYellow);
    label(MpowStatsPL, "Label26", "Offset:", {8, 92, 70, 22});
    OffsetLL = label(MpowStatsPL, "OffsetLL", "0.00", {80, 92, 110, 22}, kYellow);
    IdlePointsBgndSH = makeShape(MpowStatsPL, "IdlePointsBgndSH", {200, 8, 150, 84}, 0xFF0000);
    DrivePointsBgndSH = makeShape(MpowStatsPL, "DrivePointsBgndSH", {350, 8, 350, 84}, 0xFF0000);
    for (int row = 0; row < 2; ++row) {
        auto& lamps = row == 0 ? petPointShapes : gasPointShapes;
        const int firstNumber = row == 0 ? 1 : 16;
        const int top = row == 0 ? 20 : 56;
        for (int i = 0; i < 10; ++i) {
            const QByteArray name = "Shape" + QByteArray::number(firstNumber + i);
            const QRect place = i < 5 ? QRect(212 + i * 27, top, 20, 24) : QRect(360 + (i - 5) * 68, top, 60, 24);
            lamps[static_cast<std::size_t>(i)] = makeShape(MpowStatsPL, name.constData(), place, kWhite);
        }
    }
    DrivePetPointsCntLL = label(MpowStatsPL, "DrivePetPointsCntLL", "0", {708, 20, 48, 24}, kYellow);
    DriveGasPointsCntLL = label(MpowStatsPL, "DriveGasPointsCntLL", "0", {708, 56, 48, 24}, kYellow);
}

// "ms" at the top edge and "4" at five sixths of the height; "%" at the right edge.
void TAutoDriveForm::placeAxisLabels()
{
    const QRect chart = ChartPB->geometry();
    const double w = chart.width() / 6.0;
    const double h = chart.height() / 6.0;
    for (int i = 0; i <= 5; ++i) {
        QLabel* l = yAxisLabels[static_cast<std::size_t>(5 - i)];
        l->move(chart.left() - 1 - l->width(), static_cast<int>(i * h - l->height() / 2 + chart.top()));
    }
    for (int i = 0; i <= 6; ++i) {
        QLabel* l = xAxisLabels[static_cast<std::size_t>(i)];
        l->move(static_cast<int>(i * w - l->width() / 2 + chart.left()), chart.top() + chart.height());
    }
}

void TAutoDriveForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    // As wide as the screen, from its left edge; the height and top follow the calibration screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        resize(area.width(), height());
        move(area.left(), area.top() + (area.height() - height()) / 2);
    }
    chartBackground = QImage(ChartPB->size(), QImage::Format_RGB32);
    chartBackground.fill(Qt::black);
    chartImage = chartBackground;
    placeAxisLabels();
    PhasePC->setCurrentWidget(ObdCalibTS);
}

void TAutoDriveForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    prepareView();
}

void TAutoDriveForm::onVisMessage(int code)
{
    if (code == vdTick) onVisTick();
}

// F7 and Esc; every other key goes on to the focused control.
bool TAutoDriveForm::formKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        ExitBtnClick();
        return true;
    }
    if (key == Qt::Key_F7 && !isStartRefused()) pressF7();
    return false;
}

// A procedure's steps write the calibration, which the configuration read would overwrite: none
// starts while it is read. A running one stops as before.
bool TAutoDriveForm::isStartRefused()
{
    return !isRunning() && isRefusedWhileReading(device());
}

// ---- control operations ----

eDrivePage TAutoDriveForm::activePage() const
{
    return PhasePC->currentWidget() == ObdCalibTS ? eDrivePage::obdCalib : eDrivePage::tBmaxCalib;
}

void TAutoDriveForm::showPage(eDrivePage page)
{
    PhasePC->setCurrentWidget(page == eDrivePage::obdCalib ? ObdCalibTS : TBmaxCalibTS);
}

void TAutoDriveForm::showOverCalibScreen()
{
    show();
    if (calibScreen) calibScreen->show();
    show();
    raise();
    activateWindow();
}

void TAutoDriveForm::hideWindow()
{
    hide();
}

void TAutoDriveForm::showPointChart(bool visible)
{
    ChartPB->setVisible(visible);
    for (QLabel* l : xAxisLabels) l->setVisible(visible);
    for (QLabel* l : yAxisLabels) l->setVisible(visible);
}

bool TAutoDriveForm::isPointChartVisible() const
{
    return !ChartPB->isHidden();
}

// A filled rectangle and a frame drawn one pixel inside the far edges, so the grey frame lies on
// the outermost rows and columns exactly.
void TAutoDriveForm::clearChart()
{
    const int w = chartBackground.width();
    const int h = chartBackground.height();
    {
        QPainter painter(&chartBackground);
        painter.fillRect(0, 0, w, h, Qt::black);
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::SolidLine));
        painter.drawRect(0, 0, w - 1, h - 1);
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        for (int x : chartGridLines(w)) painter.drawLine(x, 0, x, h);
        for (int y : chartGridLines(h)) painter.drawLine(0, y, w, y);
    }
    chartImage = chartBackground;
    ChartPB->update();
}

void TAutoDriveForm::paintChart()
{
    if (isPointChartVisible()) ChartPB->repaint();
}

void TAutoDriveForm::drawDot(sChartDot centre, sRgb color)
{
    {
        QPainter painter(&chartBackground);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorFromRgb(color));
        painter.drawEllipse(QRect(centre.x - 4, centre.y - 4, 8, 8));
    }
    chartImage = chartBackground;
    ChartPB->update();
}

void TAutoDriveForm::setStartButtons(const char* caption, sRgb face)
{
    for (cShadowButton* b : {StartCDBtn, TBmaxCalibStartBtn}) {
        b->setFaceColor(colorFromRgb(face));
        setTranslatedText(b, caption);
    }
}

void TAutoDriveForm::setStartCDCaption(const char* caption)
{
    setTranslatedText(StartCDBtn, caption);
}

void TAutoDriveForm::setCommandText(const char* text)
{
    setTranslatedText(CommandLL, text);
}

void TAutoDriveForm::setStatusText(const char* text)
{
    setTranslatedText(LabelStatus, text);
}

void TAutoDriveForm::setPointCountText(const char* text)
{
    PointCountLL->setText(QString::fromUtf8(text));
}

void TAutoDriveForm::showCurrentK(float k)
{
    CurrentKLL->setText(formatNumber(k, 3));
}

void TAutoDriveForm::setStatsPanelVisible(bool visible)
{
    MpowStatsPL->setVisible(visible);
}

void TAutoDriveForm::setHighlightVisible(bool visible)
{
    Shape11->setVisible(visible);
}

void TAutoDriveForm::resetInjectionBars()
{
    const int bottom = DBgndSH->y() + DBgndSH->height();
    for (cShapeWidget* bar : injBars) bar->setGeometry(bar->x(), bottom, bar->width(), 0);
}

void TAutoDriveForm::setLambdaAxis(float maximum, float minimum)
{
    LambdaCH->setLeftMaximum(maximum);
    LambdaCH->setLeftMinimum(minimum);
}

void TAutoDriveForm::setLambdaChoice(int index, bool enabled)
{
    const QSignalBlocker block(UseLambdaCB);
    UseLambdaCB->setCurrentIndex(index);
    UseLambdaCB->setEnabled(enabled);
}

void TAutoDriveForm::placeOverCalibScreen()
{
    if (!calibScreen) return;
    const auto* band = calibScreen->findChild<QWidget*>(QStringLiteral("Shape1"));
    const auto* preview = calibScreen->findChild<QWidget*>(QStringLiteral("PreviewSH"));
    if (!band || !preview) return;
    const int top = band->y() + band->height();
    move(x(), top);
    resize(width(), preview->y() - top);
}

void TAutoDriveForm::showCalibScreenK(float k)
{
    auto* edit = calibScreen ? calibScreen->findChild<QLineEdit*>(QStringLiteral("KED")) : nullptr;
    if (edit) edit->setText(formatNumber(k, 2));
}

QComboBox* TAutoDriveForm::modeCombo() const
{
    return calibScreen ? calibScreen->findChild<QComboBox*>(QStringLiteral("ModeCB")) : nullptr;
}

bool TAutoDriveForm::isModeComboEnabled() const
{
    const QComboBox* box = modeCombo();
    return box && box->isEnabledTo(box->parentWidget());
}

void TAutoDriveForm::setModeComboEnabled(bool enabled)
{
    if (QComboBox* box = modeCombo()) box->setEnabled(enabled);
}

void TAutoDriveForm::setModeComboIndex(int index)
{
    QComboBox* box = modeCombo();
    if (!box) return;
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

void TAutoDriveForm::updateCalibScreen()
{
    if (calibScreen) calibScreen->updateForm();
}

bool TAutoDriveForm::ask(const char* question)
{
    return ConfirmForm && ConfirmForm->ask(translate(question));
}

void TAutoDriveForm::scrollStripCharts(float trimPercent, float lambdaVolts)
{
    TrimCH->pushSample(trimPercent);
    LambdaCH->pushSample(lambdaVolts);
}

void TAutoDriveForm::resetStripCharts()
{
    TrimCH->resetTrace();
    LambdaCH->resetTrace();
}

sBarFrame TAutoDriveForm::barFrame() const
{
    return {UBgndSH->height(), DBgndSH->y(), DBgndSH->height()};
}

void TAutoDriveForm::setInjectionBar(int index, sBinBar bar)
{
    cShapeWidget* shape = injBars.at(static_cast<std::size_t>(index));
    shape->setBrushColor(colorFromRgb(bar.brush));
    shape->setGeometry(shape->x(), bar.top, shape->width(), bar.height);
}

void TAutoDriveForm::showFittedK(float k)
{
    CurrentKLL->setText(formatNumber(k, 5));
}

void TAutoDriveForm::showText(const char* text)
{
    if (InfoForm) InfoForm->showText(translate(text));
}

void TAutoDriveForm::showMult(float k)
{
    MultLL->setText(formatNumber(k, 2));
}

void TAutoDriveForm::showOffset(float tau)
{
    OffsetLL->setText(formatNumber(tau, 2));
}

void TAutoDriveForm::showDriveCounts(int petrol, int gas)
{
    DrivePetPointsCntLL->setText(QString::number(petrol));
    DriveGasPointsCntLL->setText(QString::number(gas));
}

namespace {

void setStatusLabel(QLabel* l, const char* text, sRgb color)
{
    if (*text != '\0') setTranslatedText(l, text);
    else l->clear();
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colorFromRgb(color));
    l->setPalette(palette);
}

}  // namespace

void TAutoDriveForm::setRpmStatus(const char* text, sRgb color)
{
    setStatusLabel(RpmStatusLL, text, color);
}

void TAutoDriveForm::setLoadStatus(const char* text, sRgb color)
{
    setStatusLabel(LoadStatusLL, text, color);
}

void TAutoDriveForm::setPointBackgrounds(sRgb idle, sRgb drive)
{
    IdlePointsBgndSH->setBrushColor(colorFromRgb(idle));
    DrivePointsBgndSH->setBrushColor(colorFromRgb(drive));
}

void TAutoDriveForm::setPointLamp(int row, int lamp, sRgb color)
{
    auto& lamps = row == 0 ? petPointShapes : gasPointShapes;
    lamps.at(static_cast<std::size_t>(lamp))->setBrushColor(colorFromRgb(color));
}

int TAutoDriveForm::maxDeltaIndex() const
{
    return MaxDeltaCB->currentIndex();
}

TAutoDriveForm* AutoDriveForm = nullptr;

}  // namespace fulmora
