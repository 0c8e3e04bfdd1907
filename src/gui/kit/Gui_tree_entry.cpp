#include "gui/kit/Gui_tree_entry.h"

#include <QScopedValueRollback>

#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

cDevDaemonAccess* entryAccess = nullptr;
// Set while a refused edit's control is restored: the refresh that restores it may run handlers
// that edit again, and those are refused without a word.
bool isRestoring = false;

}  // namespace

QString readingText()
{
    // TRANSLATORS: the message box shows three lines of about 25 characters; keep the line breaks.
    return translate("The ECU's settings are\nstill being read.\nTry again in a moment.");
}

cDevDaemonAccess& entryDevDaemonAccess()
{
    return entryAccess != nullptr ? *entryAccess : programDevDaemonAccess();
}

void setEntryDevDaemonAccess(cDevDaemonAccess* access)
{
    entryAccess = access;
}

bool useTreeUnlessReading(cRoot& tree, const std::function<void(eControllerStage)>& use,
                          const std::function<void()>& showTreeValue, bool isTold)
{
    {
        const cTreeLock lock(tree);
        if (!lock.isHeld()) return false;
        const eControllerStage stage = entryDevDaemonAccess().controllerStage();
        if (stage != eControllerStage::kReading) {
            use(stage);
            return true;
        }
    }
    if (isRestoring) return false;
    if (showTreeValue) {
        const QScopedValueRollback restoring(isRestoring, true);
        showTreeValue();
    }
    if (isTold && InfoForm != nullptr) InfoForm->showText(readingText());
    return false;
}

bool editTreeUnlessReading(cRoot& tree, const std::function<void()>& edit,
                           const std::function<void()>& showTreeValue, bool isTold)
{
    return useTreeUnlessReading(
        tree,
        [&tree, &edit](eControllerStage) {
            const cTreeEdit change(tree);
            edit();
        },
        showTreeValue, isTold);
}

bool isRefusedWhileReading(cRoot& tree)
{
    return !useTreeUnlessReading(tree, [](eControllerStage) {});
}

}  // namespace fulmora
