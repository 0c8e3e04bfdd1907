#include "gui/config/Gui_injector.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>
#include <QPixmap>

#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_jpeg.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_rescale.h"

namespace fulmora {

TFormInjector* FormInjector = nullptr;

namespace {

constexpr QSize kPictureSize{379, 283};

struct sPicture {
    const char* name;
    const char* file;
};

// In the order the dialog hides them.
constexpr sPicture kPictures[] = {
    {"imgTarno3", "rail-tarno3.jpg"},   {"imgTarno2", "rail-tarno2.jpg"}, {"imgValtec3", "rail-valtek3.jpg"},
    {"imgValtec2", "rail-valtek2.jpg"}, {"imgBluetech", "rail-bluetech.jpg"}, {"imgPegas", "rail-pegas.jpg"},
};

// Unlike a screen's resource picture, a rail's photograph is decoded from its JPEG only when the
// dialog first shows, and drawn at its own size rather than stretched: it starts empty and hidden.
QLabel* railPicture(QWidget* parent, const char* name, const QPoint& place)
{
    QLabel* image = layout::makeLabel(parent, name, QString(), QRect(place, kPictureSize));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->hide();
    return image;
}

}  // namespace

TFormInjector::TFormInjector(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FormInjector"));
    setWindowTitle(QStringLiteral("FormInjector"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(388, 394);

    // Back to front, as the design stacks them.
    imgBluetech = railPicture(this, "imgBluetech", {4, 45});
    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(136, 337, 120, 49);
    // Orange on white with an orange pen, unlike the shell's white-on-black shadow buttons.
    OkBtn->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %2; }")
                             .arg(colorFromDesign(kWhite).name(), colorFromDesign(kOrange).name()));
    QFont bold = OkBtn->font();
    bold.setBold(true);
    bold.setPixelSize(21);
    OkBtn->setFont(bold);
    OkBtn->setCursor(Qt::PointingHandCursor);

    lbInjector = new QLabel(designText("Injector"), this);
    lbInjector->setObjectName(QStringLiteral("lbInjector"));
    lbInjector->setGeometry(15, 12, 358, 31);
    lbInjector->setAlignment(Qt::AlignCenter);
    QFont title = lbInjector->font();
    title.setPixelSize(24);
    lbInjector->setFont(title);
    QPalette titleLook = lbInjector->palette();
    titleLook.setColor(QPalette::WindowText, colorFromDesign(kYellow));
    lbInjector->setPalette(titleLook);

    imgPegas = railPicture(this, "imgPegas", {26, 87});
    imgTarno2 = railPicture(this, "imgTarno2", {50, 43});
    imgTarno3 = railPicture(this, "imgTarno3", {65, 59});
    imgValtec2 = railPicture(this, "imgValtec2", {97, 75});
    imgValtec3 = railPicture(this, "imgValtec3", {17, 62});

    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
}

void TFormInjector::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    for (QLabel* image : {imgTarno3, imgTarno2, imgValtec3, imgValtec2, imgPegas}) {
        image->move(imgBluetech->x(), image->y());
    }
    for (QLabel* image : {imgTarno3, imgTarno2, imgValtec3, imgValtec2, imgPegas}) {
        image->move(image->x(), imgBluetech->y());
    }
}

void TFormInjector::OkBtnClick()
{
    setModalResult(kMrOk);
}

void TFormInjector::FormClose()
{
    for (const sPicture& shown : kPictures) picture(shown.name)->hide();
}

QLabel* TFormInjector::picture(const char* name) const
{
    for (QLabel* image : {imgBluetech, imgPegas, imgTarno2, imgTarno3, imgValtec2, imgValtec3}) {
        if (image->objectName() == QLatin1String(name)) return image;
    }
    return nullptr;
}

void TFormInjector::loadPictures()
{
    hasPictures = true;
    for (const sPicture& drawn : kPictures) {
        QFile file(QStringLiteral(":/pictures/") + QLatin1String(drawn.file));
        if (!file.open(QIODevice::ReadOnly)) continue;
        picture(drawn.name)->setPixmap(QPixmap::fromImage(decodeJpeg(file.readAll())));
    }
}

// Whether the dialog ends through OK or otherwise, a hide event always comes, a close event not.
void TFormInjector::hideEvent(QHideEvent* event)
{
    TDialogForm::hideEvent(event);
    FormClose();
}

void TFormInjector::showEvent(QShowEvent* event)
{
    if (!hasPictures) loadPictures();
    TDialogForm::showEvent(event);
}

// The design's blotter panel: navy, a raised blue bevel, then a lowered aqua line and a black one.
void TFormInjector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, colorFromDesign(kNavy));
    const QColor blue = colorFromDesign(kBlue);
    qDrawShadeRect(&painter, area, QPalette(blue, blue, blue.lighter(160), blue.darker(200), blue, blue, blue,
                                            blue, blue), false, 2);
    const QRect inner = area.adjusted(2, 2, -2, -2);
    const QColor aqua = colorFromDesign(kAqua);
    qDrawShadeRect(&painter, inner, QPalette(aqua, aqua, aqua.lighter(130), aqua.darker(200), aqua, aqua, aqua,
                                             aqua, aqua), true, 1);
    painter.setPen(Qt::black);
    painter.drawRect(inner.adjusted(1, 1, -2, -2));
}

}  // namespace fulmora
