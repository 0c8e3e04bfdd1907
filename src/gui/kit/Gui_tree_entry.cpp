#include "gui/kit/Gui_tree_entry.h"

#include <QScopedValueRollback>

#include "device/Dev_kl790s_ds.h"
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

namespace {

// The guard's one body: `isRefused` is asked under the tree's lock, in the hold of the use, with
// the stage of the controller and whether the windows show the settings the tree holds.
bool useTreeUnless(cDevKL790s& tree, bool (*isRefused)(eControllerStage, bool isShown),
                   const std::function<void(eControllerStage)>& use, const std::function<void()>& showTreeValue,
                   bool isTold)
{
    {
        const cTreeLock lock(tree);
        if (!lock.isHeld()) return false;
        const eControllerStage stage = entryDevDaemonAccess().controllerStage();
        if (!isRefused(stage, tree.areSettingsShown())) {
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

// A read runs, or it has ended and the windows still show the tree before it.
bool isEditRefused(eControllerStage stage, bool isShown)
{
    return stage == eControllerStage::kReading || (stage == eControllerStage::kRead && !isShown);
}

// Also a read cut short, with no controller connected.
bool isSettingsRefused(eControllerStage stage, bool isShown)
{
    return stage == eControllerStage::kReading || !isShown;
}

}  // namespace

bool useTreeUnlessReading(cDevKL790s& tree, const std::function<void(eControllerStage)>& use,
                          const std::function<void()>& showTreeValue, bool isTold)
{
    return useTreeUnless(tree, isEditRefused, use, showTreeValue, isTold);
}

bool editTreeUnlessReading(cDevKL790s& tree, const std::function<void()>& edit,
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

bool isRefusedWhileReading(cDevKL790s& tree)
{
    return !useTreeUnlessReading(tree, [](eControllerStage) {});
}

bool useSettingsUnlessReading(cDevKL790s& tree, const std::function<void(eControllerStage)>& use,
                              const std::function<void()>& showTreeValue, bool isTold)
{
    return useTreeUnless(tree, isSettingsRefused, use, showTreeValue, isTold);
}

bool isSettingsUseRefused(cDevKL790s& tree)
{
    return !useSettingsUnlessReading(tree, [](eControllerStage) {});
}

}  // namespace fulmora
