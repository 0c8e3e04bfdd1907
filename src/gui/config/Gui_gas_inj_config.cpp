#include "gui/config/Gui_gas_inj_config.h"

#include <memory>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSignalBlocker>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"
#include "link/Dd_dev_daemon.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TGasInjConfigForm* GasInjConfigForm = nullptr;

using layout::makeLabel;

namespace {

constexpr int kRefreshMs = 200;
constexpr int kLowestCompensation = -120;
constexpr int kHighestCompensation = 120;
constexpr int kRowHeight = 22;
constexpr int kFirstRowTop = 26;

std::intptr_t messageValueOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

// The list's item for a stored compensation; -1 (no item) for one the list does not offer.
int compensationItem(signed char value)
{
    return value < kLowestCompensation || value > kHighestCompensation ? -1 : value - kLowestCompensation;
}

// The compensation a list shows; none when no item is selected.
std::optional<signed char> shownCompensation(const QComboBox* list)
{
    if (list->currentIndex() < 0) return std::nullopt;
    bool isNumber = false;
    const int value = list->currentText().toInt(&isNumber);
    if (!isNumber || value < kLowestCompensation || value > kHighestCompensation) return std::nullopt;
    return static_cast<signed char>(value);
}

unsigned char maskOf(const std::array<QCheckBox*, TGasInjConfigForm::kChannels>& column)
{
    unsigned mask = 0;
    for (int channel = 0; channel < TGasInjConfigForm::kChannels; ++channel) {
        if (column[channel]->isChecked()) mask |= 1u << channel;
    }
    return static_cast<unsigned char>(mask);
}

void showMask(const std::array<QCheckBox*, TGasInjConfigForm::kChannels>& column, unsigned char mask)
{
    for (int channel = 0; channel < TGasInjConfigForm::kChannels; ++channel) {
        column[channel]->setChecked((mask >> channel & 1) != 0);
    }
}

}  // namespace

TGasInjConfigForm::TGasInjConfigForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("GasInjConfigForm"));
    buildLayout();
    for (QCheckBox* box : GInjCB) connect(box, &QCheckBox::toggled, this, [this] { GInj1CBClick(); });
    for (QCheckBox* box : PInjCB) connect(box, &QCheckBox::toggled, this, [this] { PInj1CBClick(); });
    for (QComboBox* list : CoeffCB) connect(list, &QComboBox::activated, this, [this] { Coeff1CBChange(); });
    RefreshTM = new cTimer(this, kRefreshMs, true);
    RefreshTM->setOnTimer([this] { RefreshTMTimer(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
}

void TGasInjConfigForm::buildLayout()
{
    setWindowTitle(QStringLiteral("Gas injectors configuration"));
    setFixedSize(308, 233);
    makeLabel(this, "Label1", designText("on gas"), {8, 4, 60, 18});
    makeLabel(this, "Label2", designText("on petrol"), {76, 4, 70, 18});
    makeLabel(this, "Label3", designText("coeffs"), {196, 4, 80, 18});
    for (int channel = 0; channel < kChannels; ++channel) {
        const int top = kFirstRowTop + kRowHeight * channel;
        const QString number = QString::number(channel + 1);
        GInjCB[channel] = new cCheckBox(number, this);
        GInjCB[channel]->setObjectName(QStringLiteral("GInj%1CB").arg(channel + 1));
        GInjCB[channel]->setGeometry(8, top, 50, 20);
        PInjCB[channel] = new cCheckBox(number, this);
        PInjCB[channel]->setObjectName(QStringLiteral("PInj%1CB").arg(channel + 1));
        PInjCB[channel]->setGeometry(76, top, 50, 20);
        const QByteArray labelName = "Label" + QByteArray::number(channel + 4);
        const QByteArray caption = number.toLatin1() + ':';
        makeLabel(this, labelName.constData(), caption.constData(), {170, top, 22, 20});
        CoeffCB[channel] = new QComboBox(this);
        CoeffCB[channel]->setObjectName(QStringLiteral("Coeff%1CB").arg(channel + 1));
        CoeffCB[channel]->setGeometry(196, top, 100, 20);
    }
    GetSetCB = new QComboBox(this);
    GetSetCB->setObjectName(QStringLiteral("GetSetCB"));
    GetSetCB->addItems({QStringLiteral("Get"), QStringLiteral("Set")});
    GetSetCB->setGeometry(8, kFirstRowTop + kRowHeight * kChannels + 8, 118, 24);
}

// Translated here only: a language change leaves this window in the language it was made in.
void TGasInjConfigForm::FormCreate()
{
    translateComponent(this);
    GetSetCB->setCurrentIndex(kGetMode);
    for (QComboBox* list : CoeffCB) {
        list->clear();
        for (int value = kLowestCompensation; value <= kHighestCompensation; ++value) list->addItem(QString::number(value));
        list->setCurrentIndex(-1);
    }
}

void TGasInjConfigForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TGasInjConfigForm::FormShow()
{
    if (gDevice == nullptr) return;
    auto snapshot = std::make_unique<cDevKL790s>();
    {
        const cTreeLock lock(*gDevice);
        snapshot->copyFrom(*gDevice);
    }
    const auto& injector = snapshot->config.injector;
    {
        const QScopedValueRollback showing(isShowingTree, true);
        showMask(GInjCB, *injector.enableMaskOnGas.value());
        showMask(PInjCB, *injector.enableMaskOnPet.value());
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const QSignalBlocker blocker(CoeffCB[channel]);
        CoeffCB[channel]->setCurrentIndex(compensationItem(injector.timeCompensation.items()[channel]));
    }
}

bool TGasInjConfigForm::isGetMode() const
{
    return GetSetCB->currentIndex() == kGetMode;
}

void TGasInjConfigForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (code != ddRead || !isGetMode() || gDevice == nullptr || value == 0) return;
    const auto& injector = gDevice->config.injector;
    if (value == messageValueOf(injector.enableMaskOnPet)) FormShow();
    if (value == messageValueOf(injector.enableMaskOnGas)) FormShow();
}

// Refused while the controller's configuration is read, when the window shows the tree again; a
// store-back of FormShow's own is no fitter's edit, and its refusal is not told.
void TGasInjConfigForm::editTree(const std::function<void()>& change)
{
    editTreeUnlessReading(*gDevice, change, [this] { FormShow(); }, !isShowingTree);
}

void TGasInjConfigForm::RefreshTMTimer()
{
    if (!isGetMode() || gDevice == nullptr) return;
    const cTreeEdit edit(*gDevice);
    gDevice->config.injector.enableMaskOnPet.setReadRequest(kWindowRequest);
    gDevice->config.injector.enableMaskOnGas.setReadRequest(kWindowRequest);
}

void TGasInjConfigForm::storeMask(const std::array<QCheckBox*, kChannels>& column, bool isGas)
{
    if (GetSetCB->currentIndex() != kSetMode || gDevice == nullptr) return;
    const unsigned char mask = maskOf(column);
    editTree([&] {
        auto& element = isGas ? gDevice->config.injector.enableMaskOnGas : gDevice->config.injector.enableMaskOnPet;
        *element.value() = mask;
        element.setWriteRequest(kWindowRequest);
        element.setReadRequest(0);
    });
}

void TGasInjConfigForm::GInj1CBClick()
{
    storeMask(GInjCB, true);
}

void TGasInjConfigForm::PInj1CBClick()
{
    storeMask(PInjCB, false);
}

// Every list is read before the tree is locked; a list without a selection (its channel held a
// value outside -120..120 at the last refresh) keeps that channel's stored entry. The daemon's write
// pass finds the changed array and writes it whole.
void TGasInjConfigForm::Coeff1CBChange()
{
    if (gDevice == nullptr) return;
    std::array<std::optional<signed char>, kChannels> shown;
    for (int channel = 0; channel < kChannels; ++channel) shown[channel] = shownCompensation(CoeffCB[channel]);
    editTree([&] {
        signed char* entries = gDevice->config.injector.timeCompensation.items();
        for (int channel = 0; channel < kChannels; ++channel) {
            if (shown[channel]) entries[channel] = *shown[channel];
        }
    });
}

bool TGasInjConfigForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) return false;
    close();
    return true;
}

}  // namespace fulmora
