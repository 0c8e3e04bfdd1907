// The data-transfer screen's controls, drawn for a 1024 x 768 screen; FormCreate fits them to the
// real one.
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

namespace {

using namespace layout;

constexpr std::uint32_t kMarkerFace = 0x000080;
constexpr std::uint16_t kHighestMileage = 65535;

// The controller keeps 8-bit characters: the edits take Latin-1 only.
class cLatin1Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c.unicode() > 0xFF) return Invalid;
        return Acceptable;
    }
};

QGroupBox* makeWhiteGroup(QWidget* parent, const char* name, const char* title, const QRect& place)
{
    QGroupBox* group = makeGroup(parent, name, title, place);
    setPixelFont(group, 20, true);
    setTextColour(group, kWhite);
    return group;
}

// A caption on the left, the edit on the right, one row of a group.
QLineEdit* makeField(QGroupBox* group, const char* labelName, const char* caption, const char* name, int row,
                     int maxLength)
{
    const int top = 36 + row * 52;
    makeLabel(group, labelName, caption, {16, top, 200, 36}, 18, kWhite);
    QLineEdit* edit = makeEdit(group, name, {226, top, 640, 36});
    edit->setMaxLength(maxLength);
    edit->setValidator(new cLatin1Validator(edit));
    setPixelFont(edit, 20, false);
    return edit;
}

}  // namespace

void TDataExForm::buildLayout()
{
    styleScreenForm(this);
    cShapeWidget* strip = makeShape(this, "Shape4", {0, 0, 1024, 60}, kHeaderBlue);
    strip->setBrushStyle(Qt::HorPattern);
    strip->setPenWidth(3);
    HelpDescLL = makeLabel(this, "HelpDescLL", designText("F1 - Help"), {8, 18, 110, 24}, 15, kWhite, Qt::AlignRight);
    cShadowButton* marker = makeShadowButton(this, "VrShadowButton5", "F5", {130, 6, 64, 48}, 28);
    marker->setToolTip(QString::fromUtf8(designText("DATA TRANSFER")));
    marker->setFaceColor(colorFromDesign(kMarkerFace));
    VrLabel1 = makeLabel(this, "VrLabel1", designText("DATA TRANSFER"), {210, 4, 560, 52}, 41, kTitle);
    btnPrev = makeShadowButton(this, "btnPrev", "<", {780, 6, 64, 48}, 28);
    ExitBtn = makeShadowButton(this, "ExitBtn", designText("Menu"), {852, 6, 92, 48}, 21);
    btnNext = makeShadowButton(this, "btnNext", ">", {952, 6, 64, 48}, 28);

    QGroupBox* vehicle = makeWhiteGroup(this, "VehicleGB", designText("Vehicle"), {40, 80, 944, 250});
    MakeED = makeField(vehicle, "MakeLL", designText("Make:"), "MakeED", 0, 10);
    ModelED = makeField(vehicle, "ModelLL", designText("Model:"), "ModelED", 1, 20);
    VinED = makeField(vehicle, "VinLL", designText("VIN:"), "VinED", 2, 17);
    MileageED = makeField(vehicle, "MileageLL", designText("Mileage:"), "MileageED", 3, 5);
    MileageED->setValidator(new QIntValidator(0, kHighestMileage, MileageED));

    QGroupBox* workshop = makeWhiteGroup(this, "WorkshopGB", designText("Workshop"), {40, 346, 944, 198});
    CompanyMM = makeField(workshop, "CompanyLL", designText("Company:"), "CompanyMM", 0, 60);
    MechanicED = makeField(workshop, "MechanicLL", designText("Mechanic:"), "MechanicED", 1, 20);
    ContactED = makeField(workshop, "ContactLL", designText("Contact:"), "ContactED", 2, 19);

    LoadBtn = makeShadowButton(this, "LoadBtn", designText("F7 Load"), {40, 570, 220, 60}, 19);
    SaveBtn = makeShadowButton(this, "SaveBtn", designText("F8 Save"), {280, 570, 220, 60}, 19);
    SetPasswdBtn = makeShadowButton(this, "SetPasswdBtn", designText("Store in ECU"), {524, 570, 220, 60}, 19);
    FlashBtn = makeShadowButton(this, "FlashBtn", designText("ECU Programming"), {764, 570, 220, 60}, 19);
    makeLabel(this, "ImportDescLL", designText("Shift+F7 - settings from a capture log"), {40, 650, 944, 30}, 18,
              kWhite);
}

}  // namespace fulmora
