#include "gui/Gui_pending_windows.h"

#include <QSignalBlocker>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "gui/Gui_config_links.h"
#include "gui/Gui_i18n.h"

namespace fulmora {

TConfigForm* ConfigForm = nullptr;
TCalibForm* CalibForm = nullptr;
TDisplayForm* DisplayForm = nullptr;
TDiagForm* DiagForm = nullptr;
TDataExForm* DataExForm = nullptr;
TAutoIdleForm* AutoIdleForm = nullptr;
TAutoDriveForm* AutoDriveForm = nullptr;
TChooseFileForm* ChooseFileForm = nullptr;
TChooseDirForm* ChooseDirForm = nullptr;
TSetPasswdForm* SetPasswdForm = nullptr;
TSetPasswdProgressForm* SetPasswdProgressForm = nullptr;
TPrecalibForm* PrecalibForm = nullptr;
TGasInjConfigForm* GasInjConfigForm = nullptr;
bool gFlasherRunning = false;
TLogOptionsForm* LogOptionsForm = nullptr;
TFormMapEditor* FormMapEditor = nullptr;
TVpowForm* VpowForm = nullptr;
TFormInjector* FormInjector = nullptr;

namespace {

QComboBox* makeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

}  // namespace

TConfigForm::TConfigForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigForm"));
    EcuIFaceCB = makeList(this, "EcuIFaceCB", {});
    BaudrateCB = makeList(this, "BaudrateCB", {});
    ObdTypeCB = makeList(this, "ObdTypeCB",
                         {designText("Corvan"), designText("Rudoroz"), designText("Velmar elm327"),
                          designText("Velmar bluetooth")});
    ObdIFaceCB = makeList(this, "ObdIFaceCB", {});
    ObdModeCB = makeList(this, "ObdModeCB", {designText("normal"), designText("Jaw Marelli")});
    ObdModeLL = new QLabel(designText("OBD mode"), this);
    ObdModeLL->setObjectName(QStringLiteral("ObdModeLL"));
    ObdLogCB = makeList(this, "ObdLogCB", {designText("disabled"), designText("enabled")});
    ObdLogLL = new QLabel(designText("OBD log"), this);
    ObdLogLL->setObjectName(QStringLiteral("ObdLogLL"));
    // No log entry is selected until creation ends, so the first OBD start runs without its log.
    ObdLogCB->setCurrentIndex(-1);
    ObdModeCB->setCurrentIndex(-1);
    for (QWidget* control : std::initializer_list<QWidget*>{ObdLogCB, ObdLogLL, ObdModeCB, ObdModeLL}) {
        control->setEnabled(false);
    }
    ReconnectTM = new cTimer(this, 500, false);
    ReconnectTM->setObjectName(QStringLiteral("ReconnectTM"));

    connect(EcuIFaceCB, &QComboBox::activated, this, [this] { EcuIFaceCBChange(EcuIFaceCB); });
    connect(ObdTypeCB, &QComboBox::activated, this, [this] { ObdIFaceCBChange(ObdTypeCB); });
    connect(ObdIFaceCB, &QComboBox::activated, this, [this] { ObdIFaceCBChange(ObdIFaceCB); });
    connect(ObdModeCB, &QComboBox::activated, this, [this] {
        if (links) links->ObdModeCBChange();
    });
    connect(ObdLogCB, &QComboBox::activated, this, [this] {
        if (links) links->ObdLogCBChange();
    });
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::FormCreate()
{
    translateComponent(this);
    cConfigLinks::sControls controls;
    controls.EcuIFaceCB = EcuIFaceCB;
    controls.ObdTypeCB = ObdTypeCB;
    controls.ObdIFaceCB = ObdIFaceCB;
    controls.ObdModeCB = ObdModeCB;
    controls.ObdLogCB = ObdLogCB;
    controls.obdControls = {ObdLogCB, ObdLogLL, ObdModeCB, ObdModeLL};
    controls.ReconnectTM = ReconnectTM;
    cConfigLinks::sGates gates;
    gates.isFlasherRunning = [] { return gFlasherRunning; };
    gates.isTerminalMode = [] { return DiagForm != nullptr && DiagForm->isTerminalMode(); };
    links = std::make_unique<cConfigLinks>(controls, gates);

    const QSignalBlocker baudBlocker(BaudrateCB);
    BaudrateCB->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")});
    // The controller always talks at 9600, whatever was stored.
    BaudrateCB->setCurrentIndex(0);
    BaudrateCB->hide();
    links->connection().setWantedBaudRate(BaudrateCB->currentText().toInt());

    EcuIFaceCBDropDown();
    ObdIFaceCBDropDown();
    const QSignalBlocker ecuBlocker(EcuIFaceCB);
    const QSignalBlocker obdBlocker(ObdIFaceCB);
    const QSignalBlocker typeBlocker(ObdTypeCB);
    const QSignalBlocker modeBlocker(ObdModeCB);
    const QSignalBlocker logBlocker(ObdLogCB);
    if (gIniFile) {
        EcuIFaceCB->setCurrentIndex(EcuIFaceCB->findText(QString::fromStdString(readEcuInterface(*gIniFile))));
        ObdIFaceCB->setCurrentIndex(ObdIFaceCB->findText(QString::fromStdString(readObdInterface(*gIniFile))));
    }
    const int obdType = gIniFile ? readObdType(*gIniFile) : 0;
    ObdTypeCB->setCurrentIndex(obdType);
    links->setObdPortIndex(obdType);
    ObdModeCB->setCurrentIndex(0);
    if (EcuIFaceCB->currentIndex() < 0 && EcuIFaceCB->count() > 0) EcuIFaceCB->setCurrentIndex(0);
    EcuIFaceCBChange(EcuIFaceCB);
    if (ObdIFaceCB->currentIndex() < 0 && ObdIFaceCB->count() > 0) ObdIFaceCB->setCurrentIndex(0);
    ObdIFaceCBChange(ObdIFaceCB);
    ObdLogCB->setCurrentIndex(0);
}

void TConfigForm::EcuIFaceCBChange(QObject*)
{
    if (links) links->EcuIFaceCBChange();
}

void TConfigForm::ObdIFaceCBChange(QObject* sender)
{
    if (links) links->ObdIFaceCBChange(sender != nullptr);
}

void TConfigForm::EcuIFaceCBDropDown()
{
    if (links) links->EcuIFaceCBDropDown();
}

void TConfigForm::ObdIFaceCBDropDown()
{
    if (links) links->ObdIFaceCBDropDown();
}

void TConfigForm::updateForm() {}

std::string TConfigForm::obdPortName() const
{
    return links ? links->obdPortName() : std::string();
}

void TConfigForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (links) links->onDeviceMessage(code, value);
}

TCalibForm::TCalibForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalibForm"));
}

void TCalibForm::updateForm() {}

TDisplayForm::TDisplayForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DisplayForm"));
}

void TDisplayForm::updateForm() {}
void TDisplayForm::btnCaptureClick(QObject*) {}
void TDisplayForm::btnStopClick(QObject*) {}

TDiagForm::TDiagForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiagForm"));
}

void TDiagForm::updateForm() {}

TDataExForm::TDataExForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataExForm"));
}

void TDataExForm::updateForm() {}

}  // namespace fulmora
