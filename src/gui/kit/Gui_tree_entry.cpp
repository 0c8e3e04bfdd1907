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

QString cutShortText()
{
    // TRANSLATORS: the message box shows three lines of about 25 characters; keep the line breaks.
    return translate("The ECU was lost while\nits settings were read.\nConnect it or load a file.");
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

// Why a use would be refused, asked under the tree's lock in the hold of the use.
enum class eRefusal {
    kNone,
    kReading,   // a read runs, or it has ended and the windows still show the tree before it
    kCutShort,  // a read began, did not end whole and none runs: the tree mixes two controllers'
};

eRefusal refusalOf(eControllerStage stage, cDevKL790s::eSettingsState settings)
{
    using eSettings = cDevKL790s::eSettingsState;
    if (stage == eControllerStage::kReading) return eRefusal::kReading;
    if (settings == eSettings::kShown) return eRefusal::kNone;
    // Read with the read not whole: the daemon is about to note its end, or its failure and then
    // the end of the run or a new try; either comes in a moment.
    if (settings == eSettings::kReadNotShown || stage == eControllerStage::kRead) return eRefusal::kReading;
    return eRefusal::kCutShort;
}

// The guard's one body. An edit goes on after a read cut short, as with no controller connected:
// the next connection's read or a settings file replaces the tree's values.
bool useTreeUnless(cDevKL790s& tree, bool isWholeNeeded, const std::function<void(eControllerStage)>& use,
                   const std::function<void()>& showTreeValue, bool isTold)
{
    eRefusal refusal;
    {
        const cTreeLock lock(tree);
        if (!lock.isHeld()) return false;
        const eControllerStage stage = entryDevDaemonAccess().controllerStage();
        refusal = refusalOf(stage, tree.settingsState());
        if (refusal == eRefusal::kCutShort && !isWholeNeeded) refusal = eRefusal::kNone;
        if (refusal == eRefusal::kNone) {
            use(stage);
            return true;
        }
    }
    if (isRestoring) return false;
    if (showTreeValue) {
        const QScopedValueRollback restoring(isRestoring, true);
        showTreeValue();
    }
    if (isTold && InfoForm != nullptr)
        InfoForm->showText(refusal == eRefusal::kCutShort ? cutShortText() : readingText());
    return false;
}

}  // namespace

bool useTreeUnlessReading(cDevKL790s& tree, const std::function<void(eControllerStage)>& use,
                          const std::function<void()>& showTreeValue, bool isTold)
{
    return useTreeUnless(tree, false, use, showTreeValue, isTold);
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
    return useTreeUnless(tree, true, use, showTreeValue, isTold);
}

bool isSettingsUseRefused(cDevKL790s& tree)
{
    return !useSettingsUnlessReading(tree, [](eControllerStage) {});
}

}  // namespace fulmora
