#include "gui/calib/Gui_calib_precalib.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "app/App_vis_daemon.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

namespace {

using namespace layout;

}  // namespace

TPrecalibForm* PrecalibForm = nullptr;

sFilteredEntry filterVpowEntry(const QString& text, int caret)
{
    const sFilteredText filtered = filterDecimalText(text, caret, QLatin1Char(','), false);
    return {filtered.text, filtered.caret};
}

TPrecalibForm::TPrecalibForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("PrecalibForm"));
    buildLayout();
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(CalcBtn, &QPushButton::clicked, this, [this] { CalcBtnClick(); });
    connect(VpowED, &QLineEdit::textChanged, this, [this] { VpowEDChange(); });
    VpowED->installEventFilter(this);
}

void TPrecalibForm::buildLayout()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorFromDesign(kNavy));
    setPalette(palette);
    resize(1016, 549);
    Label1 = makeLabel(this, "Label1", QString::fromUtf8(designText("AUTOCALIBRATION")), {0, 0, 1016, 65}, 48, kWhite);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2 = makeLabel(this, "Label2", QString::fromUtf8(designText("PRECALIBRATION")), {0, 65, 1016, 45}, 32, kLime);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    makeShape(this, "Shape1", {8, 114, 1000, 40}, kLime);
    DispLL = makeLabel(this, "DispLL", QString::fromUtf8(designText("Displacement: 1600cm3")), {16, 120, 240, 28}, 17,
                       kBlack);
    RailTypeLL = makeLabel(this, "RailTypeLL", QString::fromUtf8(designText("Rail type: Matrix")), {266, 120, 240, 28},
                           17, kBlack);
    NozzleLL =
        makeLabel(this, "NozzleLL", QString::fromUtf8(designText("Nozzle: 2,5 mm")), {516, 120, 240, 28}, 17, kBlack);
    TurboLL = makeLabel(this, "TurboLL", QString::fromUtf8(designText("Turbo: no")), {766, 120, 230, 28}, 17, kBlack);
    for (int at = 0; at < 3; ++at) {
        const QByteArray name = "Bevel" + QByteArray::number(at + 1);
        auto* bevel = named(new QFrame(this), name.constData(), {258 + at * 250, 116, 2, 36});
        bevel->setFrameShape(QFrame::VLine);
    }
    auto* frame = named(new cShapeWidget(cShapeWidget::eShape::Rectangle, this), "Shape6", {16, 170, 120, 50});
    frame->setBrushColor(colorFromDesign(kBlack));
    KED = named(new QLineEdit(QString::fromUtf8("1,00"), this), "KED", {24, 178, 104, 34});
    KED->setEnabled(false);
    KED->setReadOnly(true);
    Memo1 = named(new QPlainTextEdit(QStringLiteral("Memo1"), this), "Memo1", {160, 170, 600, 360});
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* group = named(new QGroupBox(QString::fromUtf8(designText(" Vpow ")), this), "GroupBox1", {780, 170, 220, 70});
    VpowED = named(new QLineEdit(group), "VpowED", {10, 26, 200, 32});
    CalcBtn = named(new QPushButton(QString::fromUtf8(designText("F6  Calculate settings")), this), "CalcBtn",
                    {780, 400, 220, 50});
    ExitBtn = named(new QPushButton(QString::fromUtf8(designText("F10  Exit")), this), "ExitBtn", {780, 470, 220, 50});
}

void TPrecalibForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    const QScreen* screen = this->screen();
    if (screen != nullptr) resize(screen->geometry().width(), height());
    QCoreApplication::processEvents();
    centerOnScreen(this);
    QCoreApplication::processEvents();
    move(0, y());
}

void TPrecalibForm::ExitBtnClick()
{
    close();
}

// Computes nothing.
void TPrecalibForm::CalcBtnClick() {}

void TPrecalibForm::VpowEDChange()
{
    const sFilteredEntry entry = filterVpowEntry(VpowED->text(), VpowED->cursorPosition());
    if (entry.text == VpowED->text()) return;
    const QSignalBlocker silent(VpowED);
    VpowED->setText(entry.text);
    VpowED->setCursorPosition(entry.caret);
}

void TPrecalibForm::VpowEDExit()
{
    VpowED->selectAll();
    CalcBtnClick();
}

// The closing always refreshes the calibration screen, shown or not.
void TPrecalibForm::closeEvent(QCloseEvent* event)
{
    if (CalibForm != nullptr) CalibForm->FormShow();
    event->accept();
}

// Esc closes and F6 calculates; F10 does nothing, though the Exit button names it. No key is
// consumed.
bool TPrecalibForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        ExitBtnClick();
    else if (event->key() == Qt::Key_F6)
        CalcBtnClick();
    return false;
}

// Enter and the focus leaving the entry both end it.
bool TPrecalibForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VpowED) {
        if (event->type() == QEvent::FocusOut) VpowEDExit();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) VpowEDExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The live-data daemon is asked whether it is active; nothing follows from the answer.
void TPrecalibForm::onVisMessage(int code)
{
    if (code == vdTick && visActive) visActive();
}

}  // namespace fulmora
