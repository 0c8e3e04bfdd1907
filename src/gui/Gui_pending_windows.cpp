#include "gui/Gui_pending_windows.h"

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
    ObdTypeCB = makeList(this, "ObdTypeCB",
                         {designText("Corvan"), designText("Rudoroz"), designText("Velmar elm327"),
                          designText("Velmar bluetooth")});
    ObdIFaceCB = makeList(this, "ObdIFaceCB", {});
    ObdModeCB = makeList(this, "ObdModeCB", {designText("normal"), designText("Jaw Marelli")});
    ObdLogCB = makeList(this, "ObdLogCB", {designText("disabled"), designText("enabled")});
    ReconnectTM = new cTimer(this, 500, false);
    ReconnectTM->setObjectName(QStringLiteral("ReconnectTM"));
}

void TConfigForm::EcuIFaceCBChange(QObject*) {}
void TConfigForm::ObdIFaceCBChange(QObject*) {}
void TConfigForm::EcuIFaceCBDropDown() {}
void TConfigForm::ObdIFaceCBDropDown() {}
void TConfigForm::updateForm() {}

std::string TConfigForm::obdPortName() const
{
    return {};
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
