#include "gui/devpanels/Gui_watch.h"

#include <algorithm>

#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_timer.h"

namespace fulmora {

TWatchForm* WatchForm = nullptr;

namespace {

constexpr int kClientWidth = 732;
constexpr int kClientHeight = 166;
constexpr int kPanelHeight = 30;
constexpr int kGridLines = 6;   // pixels of cell lines and border beside the three columns
constexpr int kDefaultColumnWidth = 64;
constexpr int kRowHeight = 18;
constexpr int kTimerIntervalMs = 200;

}  // namespace

int watchMiddleColumnWidth(int gridWidth, int firstColumnWidth, int lastColumnWidth)
{
    return std::max(0, gridWidth - (firstColumnWidth + lastColumnWidth + kGridLines));
}

TWatchForm::TWatchForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("WatchForm"));
    setWindowTitle(designText("Watch"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    WatchSG = new QTableWidget(1, 3, this);
    WatchSG->setObjectName(QStringLiteral("WatchSG"));
    WatchSG->verticalHeader()->hide();
    WatchSG->verticalHeader()->setSectionsMovable(true);
    WatchSG->verticalHeader()->setDefaultSectionSize(kRowHeight);
    WatchSG->horizontalHeader()->setMinimumSectionSize(0);
    WatchSG->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    WatchSG->horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column) WatchSG->setColumnWidth(column, kDefaultColumnWidth);
    WatchSG->setHorizontalHeaderLabels({QString(), QString(), QString()});
    WatchSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    WatchSG->setSelectionMode(QAbstractItemView::SingleSelection);
    WatchSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WatchSG->setShowGrid(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    AddBtn = new QPushButton(designText("Add"), Panel1);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setGeometry(8, 4, 75, 25);
    RemoveBtn = new QPushButton(designText("Remove"), Panel1);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    RemoveBtn->setGeometry(88, 4, 75, 25);
    AlwaysOnTopCB = new cMouseUpCheckBox(designText("Always on top"), Panel1);
    AlwaysOnTopCB->setObjectName(QStringLiteral("AlwaysOnTopCB"));
    AlwaysOnTopCB->setGeometry(176, 8, 145, 17);
    AlwaysOnTopCB->setOnMouseUp([this] { AlwaysOnTopCBMouseUp(); });

    // Laid out for a refresh that has nothing to refresh yet: it ticks and does nothing.
    Timer1 = new cTimer(this, kTimerIntervalMs, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setOnTimer([] {});

    translateComponent(this);
    resize(kClientWidth, kClientHeight);
    centerOnScreen(this);
}

TWatchForm::~TWatchForm()
{
    if (WatchForm == this) WatchForm = nullptr;
}

void TWatchForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int panelTop = std::max(0, height() - kPanelHeight);
    WatchSG->setGeometry(0, 0, width(), panelTop);
    Panel1->setGeometry(0, panelTop, width(), kPanelHeight);
    FormResize();
}

// Columns 0 and 2 as they stand, dragged by the user or not; column 1 takes the rest.
void TWatchForm::FormResize()
{
    const int width = watchMiddleColumnWidth(WatchSG->width(), WatchSG->columnWidth(0), WatchSG->columnWidth(2));
    WatchSG->setColumnWidth(1, width);
}

// Changing the stay-on-top hint re-creates the platform window, which hides it: show it again.
void TWatchForm::AlwaysOnTopCBMouseUp()
{
    const bool wanted = AlwaysOnTopCB->isChecked();
    if (wanted == isStayOnTop()) return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
    if (wasVisible) show();
}

}  // namespace fulmora
