#include "gui/shell/Gui_sch.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_jpeg.h"
#include "gui/kit/Gui_rescale.h"
#include "platform/Pf_program_folder.h"

namespace fulmora {

TSchForm* SchForm = nullptr;

namespace {

constexpr int kKeySteps = 50;   // a key moves by a fiftieth of the picture

}  // namespace

TSchForm::TSchForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("SchForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(false);

    MainMN = new QMenuBar(this);
    MainMN->setObjectName(QStringLiteral("MainMN"));
    QMenu* schema = MainMN->addMenu(designText("Schemat"));
    schema->setObjectName(QStringLiteral("SchematMI"));
    schema->addAction(designText("Drukuj..."))->setObjectName(QStringLiteral("PrintMI"));
    schema->addSeparator();
    QAction* exit = schema->addAction(designText("Wyjście"));
    exit->setObjectName(QStringLiteral("ExitMI"));
    connect(exit, &QAction::triggered, this, [this] { setModalResult(kMrCancel); });

    SchSB = new QScrollArea(this);
    SchSB->setObjectName(QStringLiteral("SchSB"));
    SchSB->setWidgetResizable(false);
    SchSB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SchIM = new QLabel;
    SchIM->setObjectName(QStringLiteral("SchIM"));
    SchIM->setCursor(Qt::PointingHandCursor);
    SchIM->resize(0, 0);
    SchSB->setWidget(SchIM);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMN);
    layout->addWidget(SchSB);

    runGuarded([this] { formCreate(); });
}

void TSchForm::formCreate()
{
    translateComponent(this);
    rescaleFullScreen(this);
    const QString path = QString::fromStdString((programFolder() / kPictureName).string());
    if (!QFileInfo(path).isFile()) return;
    SchIM->setPixmap(QPixmap::fromImage(loadJpegFile(path)));
    SchIM->adjustSize();
}

void TSchForm::updateScrollRanges()
{
    scrollsHorizontally = false;
    scrollsVertically = false;
    const QSize client = SchSB->viewport()->size();
    if (client.width() < SchIM->width()) {
        horizontalRange = SchIM->width();
        scrollsHorizontally = true;
    }
    if (client.height() < SchIM->height()) {
        verticalRange = SchIM->height();
        scrollsVertically = true;
    }
}

// The scroll bar keeps the position within its range.
void TSchForm::scrollBy(bool vertical, int delta)
{
    QScrollBar* bar = vertical ? SchSB->verticalScrollBar() : SchSB->horizontalScrollBar();
    bar->setValue(bar->value() + delta);
}

bool TSchForm::previewKey(QKeyEvent* event)
{
    updateScrollRanges();
    switch (event->key()) {
    case Qt::Key_Escape: setModalResult(kMrCancel); return true;
    case Qt::Key_PageUp:
    case Qt::Key_Up: scrollBy(true, -(verticalRange / kKeySteps)); return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down: scrollBy(true, verticalRange / kKeySteps); return true;
    case Qt::Key_Left: scrollBy(false, -(horizontalRange / kKeySteps)); return true;
    case Qt::Key_Right: scrollBy(false, horizontalRange / kKeySteps); return true;
    default: return false;
    }
}

bool TSchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SchIM) onPictureMouse(event);
    return TDialogForm::eventFilter(watched, event);
}

// The picture follows the hand, on the axes that scroll.
void TSchForm::onPictureMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return;
        updateScrollRanges();
        dragging = true;
        dragOrigin = mouse->globalPosition().toPoint();
        originHorizontal = SchSB->horizontalScrollBar()->value();
        originVertical = SchSB->verticalScrollBar()->value();
        return;
    }
    case QEvent::MouseMove: {
        if (!dragging) return;
        const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (scrollsHorizontally) SchSB->horizontalScrollBar()->setValue(originHorizontal + dragOrigin.x() - now.x());
        if (scrollsVertically) SchSB->verticalScrollBar()->setValue(originVertical + dragOrigin.y() - now.y());
        return;
    }
    case QEvent::MouseButtonRelease: dragging = false; return;
    default: return;
    }
}

}  // namespace fulmora
