#include "gui/datatransfer/Gui_set_passwd_progress.h"

#include <QLabel>
#include <QProgressBar>

#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"
#include "gui/kit/Gui_timer.h"
#include "runtime/Mt_clock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TSetPasswdProgressForm* SetPasswdProgressForm = nullptr;

TSetPasswdProgressForm::TSetPasswdProgressForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("SetPasswdProgressForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(330, 110);
    styleShellForm(this);

    Label1 = new QLabel(designText("Storing the settings in the ECU..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The dialog's whole inner width: in our font the caption is wider than the bar below it.
    Label1->setGeometry(4, 12, 322, 24);
    Label1->setAlignment(Qt::AlignCenter);
    styleMessageLabel(Label1, 16);

    ProgressCG = new QProgressBar(this);
    ProgressCG->setObjectName(QStringLiteral("ProgressCG"));
    ProgressCG->setGeometry(10, 50, 310, 30);
    ProgressCG->setRange(0, 100);

    ProgressTM = new cTimer(this, kTickMs, false);
    ProgressTM->setOnTimer([this] { step(); });
}

void TSetPasswdProgressForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

bool TSetPasswdProgressForm::execute(cDevKL790s& watched)
{
    device = &watched;
    ProgressCG->setValue(0);
    startedAt = tickMs();
    ProgressTM->setEnabled(true);
    const int result = showModal();
    ProgressTM->setEnabled(false);
    device = nullptr;
    return result == kMrOk;
}

void TSetPasswdProgressForm::step()
{
    if (device == nullptr) return;
    bool isPasswordServed = false;
    bool isStoreServed = false;
    {
        const cTreeLock lock(*device);
        isPasswordServed = device->controller.passwdCmp.writeRequest() == 0;
        isStoreServed = device->controller.eepromMemSet.writeRequest() == 0;
    }
    if (isPasswordServed && isStoreServed) {
        ProgressCG->setValue(100);
        setModalResult(kMrOk);
    } else if (tickMs() - startedAt >= kGiveUpMs) {
        setModalResult(kMrCancel);
    } else if (isPasswordServed) {
        ProgressCG->setValue(50);
    }
}

}  // namespace fulmora
