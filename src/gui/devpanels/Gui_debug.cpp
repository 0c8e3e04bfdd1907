#include "gui/devpanels/Gui_debug.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/Dev_console.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_str_to_int.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"
#include "link/Dd_dev_daemon.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TDebugForm* DebugForm = nullptr;

namespace {

constexpr int kVdTick = 2;                   // the live-data daemon's tick
constexpr int kRefreshIntervalMs = 100;

constexpr const char* kReadByteCaptions[] = {designText("byte [0]:"), designText("byte [1]:"),
                                             designText("byte [2]:"), designText("byte [3]:")};
constexpr const char* kReadIntCaptions[] = {designText("int [0]:"), designText("int [1]:"), designText("int [2]:"),
                                            designText("int [3]:")};
constexpr const char* kReadLongCaptions[] = {designText("long [0]:"), designText("long [1]:"),
                                             designText("long [2]:")};
constexpr const char* kWriteByteCaptions[] = {
    designText("byte [0]:"), designText("byte [1]:"), designText("byte [2]:"), designText("byte [3]:"),
    designText("byte [4]:"), designText("byte [5]:"), designText("byte [6]:"), designText("byte [7]:"),
    designText("byte [8]:"), designText("byte [9]:")};
constexpr const char* kEmulationCaptions[] = {designText("rpm "), designText("rpm sync"),
                                              designText("Gas Temperature"), designText("Gas Pressure"),
                                              "0x10", "0x20", "0x40", "0x80"};
// Button names by bit, 0x01 first: the buttons' numbering does not follow the bits.
constexpr int kLeftButtonNumbers[] = {1, 2, 3, 4, 6, 7, 8, 9};
constexpr int kRightButtonNumbers[] = {5, 10, 11, 12, 16, 15, 14, 13};

struct sFactorRow {
    const char* captionName;
    const char* caption;
    const char* valueName;
    const char* designValue;
};
constexpr sFactorRow kFactorColumns[3][5] = {
    {{"Label23", designText("Kg:"), "KGlobalLL", "1000"},
     {"Label24", designText("psi:"), "KPsiLL", "1000"},
     {"Label25", designText("tg:"), "KTgLL", "1000"},
     {"Label26", designText("pg:"), "KPgLL", "1000"},
     {"Label27", designText("pro:"), "KPrognosisLL", "1000"}},
    {{"Label28", designText("k1:"), "K1LL", "10000"},
     {"Label29", designText("k2:"), "K2LL", "10000"},
     {"Label30", designText("k3:"), "K3LL", "10000"},
     {"Label31", designText("k4:"), "K4LL", "10000"},
     {nullptr, nullptr, nullptr, nullptr}},
    {{"Label7", designText("k5:"), "K5LL", "10000"},
     {"Label6", designText("k6:"), "K6LL", "10000"},
     {"Label4", designText("k7:"), "K7LL", "10000"},
     {"Label1", designText("k8:"), "K8LL", "10000"},
     {nullptr, nullptr, nullptr, nullptr}},
};

QString name(const char* prefix, int number, const char* suffix = "")
{
    return QString::fromLatin1(prefix) + QString::number(number) + QString::fromLatin1(suffix);
}

QFrame* framedPanel(const char* objectName, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    return panel;
}

QLabel* label(const QString& objectName, const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

std::int32_t signed16(unsigned short raw)
{
    return static_cast<std::int16_t>(raw);
}

std::int32_t signed32(unsigned int raw)
{
    return static_cast<std::int32_t>(raw);
}

std::uint8_t withBits(const std::array<QToolButton*, 8>& column)
{
    std::uint8_t bits = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (column[bit]->isChecked()) bits |= std::uint8_t(1u << bit);
    return bits;
}

void setBits(const std::array<QToolButton*, 8>& column, std::uint8_t bits)
{
    for (int bit = 0; bit < 8; ++bit) column[bit]->setChecked((bits >> bit) & 1u);
}

}  // namespace

std::array<std::int32_t, kDebugReadBackCount> debugReadBack(const cDevKL790s& snapshot)
{
    const auto& debug = snapshot.debug;
    const auto& algorithm = snapshot.algorithm;
    std::array<std::int32_t, kDebugReadBackCount> values{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 4; ++i) values[at++] = debug.rdByte.items()[i];
    for (std::size_t i = 0; i < 4; ++i) values[at++] = signed16(debug.rdInt.items()[i]);
    for (std::size_t i = 0; i < 3; ++i) values[at++] = signed32(debug.rdLong.items()[i]);
    values[at++] = *algorithm.kGlobal.value();
    for (const cVariable<unsigned int>* factor :
         {&algorithm.kPsi, &algorithm.kTg, &algorithm.kPg, &algorithm.kPrognosis, &algorithm.k1, &algorithm.k2,
          &algorithm.k3, &algorithm.k4, &algorithm.k5, &algorithm.k6, &algorithm.k7, &algorithm.k8})
        values[at++] = signed32(*factor->value());
    return values;
}

void requestDebugValues(cDevKL790s& device)
{
    cTreeEdit edit(device);
    device.debug.rdByte.setReadRequest(kWindowRequest);
    device.debug.rdInt.setReadRequest(kWindowRequest);
    device.debug.rdLong.setReadRequest(kWindowRequest);
    device.algorithm.setReadRequest(kWindowRequest);
}

namespace {

// One entry of a debug array, written with the whole array marked for writing.
template <typename tArray, typename tValue>
bool storeDebugEntry(cDevKL790s& device, tArray& array, std::size_t index, tValue value)
{
    if (index >= array.kItemCount) return false;
    cTreeEdit edit(device);
    array.items()[index] = value;
    array.setWriteRequest(kWindowRequest);
    return true;
}

}  // namespace

bool storeDebugByte(cDevKL790s& device, std::size_t index, std::uint8_t value)
{
    return storeDebugEntry(device, device.debug.wrByte, index, value);
}

bool storeDebugWord(cDevKL790s& device, std::size_t index, std::uint16_t value)
{
    return storeDebugEntry(device, device.debug.wrInt, index, value);
}

void storeDebugBits(cDevKL790s& device, std::uint8_t bits)
{
    cTreeEdit edit(device);
    *device.debug.wrBits.value() = bits;
    device.debug.wrBits.setWriteRequest(kWindowRequest);
}

void storeSensorEmulation(cDevKL790s& device, std::uint8_t bits)
{
    cTreeEdit edit(device);
    *device.config.engine.sensorEmulation.value() = bits;
    device.config.engine.sensorEmulation.setWriteRequest(kWindowRequest);
}

TDebugForm::TDebugForm(cDevKL790s* device, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), device(device)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(designText("Debug"));
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setBold(true);
    setFont(font);

    RefreshTM = new cTimer(this, kRefreshIntervalMs, false);
    RefreshTM->setObjectName(QStringLiteral("RefreshTM"));
    RefreshTM->setOnTimer([this] { refreshTimerTick(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return formKeyDown(event); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildReadBack());
    auto* middle = new QHBoxLayout;
    QFrame* factors = framedPanel("Panel2", this);
    QFrame* flags = framedPanel("Panel7", this);
    middle->addWidget(factors, 1);
    middle->addWidget(flags);
    layout->addLayout(middle);
    QFrame* writes = framedPanel("Panel3", this);
    layout->addWidget(writes);
    buildFactors(factors);
    buildFlags(flags);
    buildWrites(writes);

    translateComponent(this);
    setFixedSize(sizeHint());
}

TDebugForm::~TDebugForm()
{
    if (DebugForm == this) DebugForm = nullptr;
}

QWidget* TDebugForm::buildReadBack()
{
    QFrame* group = framedPanel("Panel1", this);
    auto* splitter = new QSplitter(Qt::Horizontal, group);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(splitter);

    std::size_t value = 0;
    std::size_t described = 0;
    auto column = [&](const char* panelName) {
        QFrame* panel = framedPanel(panelName, splitter);
        splitter->addWidget(panel);
        return new QGridLayout(panel);
    };

    QGridLayout* bytes = column("Panel4");
    for (int i = 0; i < 4; ++i) {
        QLabel* desc = label(name("RdByte", i, "DescLL"), kReadByteCaptions[i], bytes->parentWidget(), Qt::AlignRight);
        QLabel* shown = label(name("Label", 12 + i), QStringLiteral("000"), bytes->parentWidget());
        bytes->addWidget(desc, i, 0);
        bytes->addWidget(shown, i, 1);
        describedControls.at(described++) = desc;
        valueLabels.at(value++) = shown;
    }
    QGridLayout* words = column("Panel5");
    std::array<QCheckBox*, 4> boxes{};
    for (int i = 0; i < 4; ++i) {
        auto* desc = new cCheckBox(kReadIntCaptions[i], words->parentWidget());
        desc->setObjectName(name("RdInt", i, "DescCB"));
        desc->setLayoutDirection(Qt::RightToLeft);   // the caption left of the box
        QLabel* shown = label(name("RdInt", i, "LL"), QStringLiteral("000"), words->parentWidget());
        words->addWidget(desc, i, 0);
        words->addWidget(shown, i, 1);
        boxes[i] = desc;
        describedControls.at(described++) = desc;
        valueLabels.at(value++) = shown;
    }
    QGridLayout* longs = column("Panel6");
    for (int i = 0; i < 3; ++i) {
        QLabel* desc = label(name("RdLong", i, "DescLL"), kReadLongCaptions[i], longs->parentWidget(), Qt::AlignRight);
        QLabel* shown = label(name("Label", 20 + i), QStringLiteral("000"), longs->parentWidget());
        longs->addWidget(desc, i, 0);
        longs->addWidget(shown, i, 1);
        describedControls.at(described++) = desc;
        valueLabels.at(value++) = shown;
    }
    splitter->setStretchFactor(2, 1);
    splitter->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    splitter->handle(2)->setObjectName(QStringLiteral("Splitter2"));
    return group;
}

void TDebugForm::buildFactors(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    std::size_t value = 11;   // after the eleven debug values
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 5; ++row) {
            const sFactorRow& f = kFactorColumns[column][row];
            if (f.captionName == nullptr) continue;
            QLabel* caption = label(QString::fromLatin1(f.captionName), f.caption, area, Qt::AlignRight);
            grid->addWidget(caption, row, column * 2);
            QLabel* shown = label(QString::fromLatin1(f.valueName), QString::fromLatin1(f.designValue), area);
            grid->addWidget(shown, row, column * 2 + 1);
            valueLabels.at(value++) = shown;
        }
    }
}

void TDebugForm::buildWrites(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    std::size_t described = 11;
    for (int row = 0; row < 10; ++row) {
        QLabel* desc = label(name("WrByte", row, "DescLL"), kWriteByteCaptions[row], area, Qt::AlignRight);
        auto* edit = new QLineEdit(area);
        edit->setObjectName(name("Edit", row + 1));
        grid->addWidget(desc, row, 0);
        grid->addWidget(edit, row, 1);
        describedControls[described + row] = desc;
        byteEdits[row] = edit;
    }
    described += 10;
    for (int row = 0; row < 10; ++row) {
        // Every word row has the same design caption; the description table replaces it on show.
        QLabel* desc = label(name("WrInt", row, "DescLL"), designText("int [0]:"), area, Qt::AlignRight);
        auto* edit = new QLineEdit(area);
        edit->setObjectName(name("Edit", row + 11));
        grid->addWidget(desc, row, 2);
        grid->addWidget(edit, row, 3);
        describedControls[described + row] = desc;
        wordEdits[row] = edit;
    }
    for (QLineEdit* edit : byteEdits) edit->installEventFilter(this);
    for (QLineEdit* edit : wordEdits) edit->installEventFilter(this);

    // Tab: the byte column, the word column, then the word rows' check boxes from the bottom up.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    };
    for (QLineEdit* edit : byteEdits) chain(edit);
    for (QLineEdit* edit : wordEdits) chain(edit);
    for (int i = 7; i >= 4; --i) chain(describedControls[i]);
}

void TDebugForm::buildFlags(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    auto button = [&](int number, const QString& caption, int bit, int column) {
        auto* b = new QToolButton(area);
        b->setObjectName(name("SpeedButton", number));
        b->setText(caption);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(b, bit, column);
        return b;
    };
    for (int bit = 0; bit < 8; ++bit) {
        leftButtons[bit] = button(kLeftButtonNumbers[bit], designText("bit"), bit, 0);
        rightButtons[bit] = button(kRightButtonNumbers[bit], kEmulationCaptions[bit], bit, 1);
        describedControls[31 + bit] = leftButtons[bit];
        connect(leftButtons[bit], &QToolButton::clicked, this, [this] { flagClick(false); });
        connect(rightButtons[bit], &QToolButton::clicked, this, [this] { flagClick(true); });
    }
}

void TDebugForm::onVisMessage(int code)
{
    if (code != kVdTick || !visActive || !visActive()) return;
    refreshValues();
}

void TDebugForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;   // the window system re-exposing it is no new show
    updateForm();
    FIsShown = true;
}

void TDebugForm::closeEvent(QCloseEvent* event)
{
    RefreshTM->setEnabled(false);
    FIsShown = false;
    QWidget::closeEvent(event);
}

void TDebugForm::updateForm()
{
    RefreshTM->setEnabled(true);
    if (device == nullptr) return;
    cDevKL790s snapshot;
    {
        cTreeLock lock(*device);
        snapshot.copyFrom(*device);
    }

    for (std::size_t i = 0; i < byteEdits.size(); ++i)
        byteEdits[i]->setText(QString::number(snapshot.debug.wrByte.items()[i]));
    for (std::size_t i = 0; i < wordEdits.size(); ++i)
        wordEdits[i]->setText(QString::number(snapshot.debug.wrInt.items()[i]));
    setBits(leftButtons, *snapshot.debug.wrBits.value());
    setBits(rightButtons, *snapshot.config.engine.sensorEmulation.value());

    for (std::size_t entry = 0; entry < describedControls.size(); ++entry) {
        const sDebugDescription description = descriptions ? descriptions(int(entry)) : sDebugDescription{};
        QWidget* control = describedControls[entry];
        QPalette palette = control->palette();
        if (auto* button = qobject_cast<QToolButton*>(control)) {
            palette.setColor(QPalette::ButtonText, colorFromDesign(description.color));
            button->setPalette(palette);
            button->setText(QString::fromStdString(description.text));
        } else {
            palette.setColor(QPalette::Window, colorFromDesign(description.color));
            control->setAutoFillBackground(true);
            control->setPalette(palette);
            if (auto* box = qobject_cast<QCheckBox*>(control)) box->setText(QString::fromStdString(description.text));
            else static_cast<QLabel*>(control)->setText(QString::fromStdString(description.text));
        }
    }
}

void TDebugForm::refreshValues()
{
    if (!FIsShown || device == nullptr) return;
    cDevKL790s snapshot;
    {
        cTreeLock lock(*device);
        snapshot.copyFrom(*device);
    }
    const auto values = debugReadBack(snapshot);
    for (std::size_t i = 0; i < values.size(); ++i) valueLabels[i]->setText(QString::number(values[i]));
}

void TDebugForm::refreshTimerTick()
{
    if (device != nullptr) requestDebugValues(*device);
}

bool TDebugForm::formKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
    } else if (event->key() == Qt::Key_F12 && !(event->modifiers() & Qt::ControlModifier)) {
        if (device != nullptr) editTreeUnlessReading(*device, [this] { pressFuelSwitchKey(*device); });
    }
    return false;   // every key also reaches the focused control
}

// The edits store on Enter and on leaving them. A focus change to another window (a message box,
// a menu) is no leaving, so the error box of a refused entry cannot set off a second refusal.
bool TDebugForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit != nullptr && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) editExit(edit);
    } else if (edit != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) editExit(edit);
    }
    return QWidget::eventFilter(watched, event);
}

// The text is converted and checked before the tree is locked, so a refusal leaves the tree
// untouched and unlocked.
void TDebugForm::editExit(QLineEdit* edit)
{
    const auto byteAt = std::find(byteEdits.begin(), byteEdits.end(), edit);
    const auto wordAt = std::find(wordEdits.begin(), wordEdits.end(), edit);
    const bool isByte = byteAt != byteEdits.end();
    const std::size_t tag = isByte ? std::size_t(byteAt - byteEdits.begin()) : std::size_t(wordAt - wordEdits.begin());
    const std::uint32_t maximum = isByte ? 255u : 65535u;

    std::uint32_t value = 0;
    try {
        value = static_cast<std::uint32_t>(strToInt(edit->text()));
    } catch (const std::exception& error) {
        reportLater(edit, exceptionMessage(error));
        return;
    }
    if (value > maximum) {
        reportLater(edit, isByte ? translate(designText("Value out of range [0, 255]"))
                                 : translate(designText("Value out of range [0, 65535]")));
        return;
    }
    if (device == nullptr) return;
    if (isByte) storeDebugByte(*device, tag, std::uint8_t(value));
    else storeDebugWord(*device, tag, std::uint16_t(value));
}

void TDebugForm::reportLater(QLineEdit* edit, const QString& message)
{
    reportFieldLater(this, edit, message);
}

void TDebugForm::flagClick(bool rightColumn)
{
    if (device == nullptr) return;
    if (!rightColumn) {
        storeDebugBits(*device, withBits(leftButtons));
        return;
    }
    storeSensorEmulation(*device, withBits(rightButtons));
    if (displayRefresh) displayRefresh();
}

}  // namespace fulmora
