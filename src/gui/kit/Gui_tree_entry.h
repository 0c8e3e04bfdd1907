#pragma once

#include <functional>

#include <QString>

#include "gui/kit/Gui_dev_access.h"

namespace fulmora {

class cDevKL790s;

// The fitter's message for an edit refused while the controller's configuration is read.
QString readingText();
// The fitter's message for a use of the settings as a whole refused after a read cut short.
QString cutShortText();

// The device daemon that windows ask where the controller stands (and the data-transfer window also
// whether it is ready, and to stop it for the flashing program): the program's (gDevDaemon) unless a
// test has put a fake in its place; nullptr puts the program's back. UI thread only.
cDevDaemonAccess& entryDevDaemonAccess();
void setEntryDevDaemonAccess(cDevDaemonAccess* access);

// A window's use of the shared tree that a configuration read in progress would spoil: an edit, or a
// copy that must not be half read (a settings file's image). Where the controller stands is asked under
// the tree's lock, in the same hold as the use, so the daemon can neither begin nor end its
// configuration read in between. While it is read the read would load the parts it has not reached yet
// over an edit; once it has ended, the windows show what it read only when the main window has
// refreshed them (cDevKL790s::settingsState), and until then a control would put the controller before
// over it; the refresh itself goes through, as the main window counts a read that ended whole as shown
// from the hold of the copy it refreshes the windows from. In both cases `use` does not run and false
// comes back; once the lock is released, `showTreeValue` (when given) puts the tree's value back in the
// control, and then, when `isTold`, the shared message box tells the fitter. The control is restored
// first, as the message box takes the focus from it; a use that the restore itself sets off is refused
// with neither. Otherwise `use` runs, still under the lock, with the stage of that hold (kNone or
// kRead: whether a controller's layout and identity are the tree's), and true comes back. `use` takes
// the edit lock (cTreeEdit) around what it changes, so the daemon wakes to it. False, quietly, when the
// lock cannot be had. UI thread only; `use` shows no dialog.
bool useTreeUnlessReading(cDevKL790s& tree, const std::function<void(eControllerStage)>& use,
                          const std::function<void()>& showTreeValue = {}, bool isTold = true);

// The same for an edit that does not depend on the stage: it runs under the edit lock, which is
// released with the signal that wakes the daemon.
bool editTreeUnlessReading(cDevKL790s& tree, const std::function<void()>& edit,
                           const std::function<void()>& showTreeValue = {}, bool isTold = true);

// For an action whose uses come later, each in a hold of its own (a calibration procedure's start,
// a file chosen before it loads): true, and the fitter told, while the configuration is read.
bool isRefusedWhileReading(cDevKL790s& tree);

// The same for a use of the settings as a whole: a settings file's or a capture's image, and the
// data-transfer window's fields that the save stores with it. Refused also while the tree holds a
// read cut short, with no controller connected: the tree then mixes the controller the read
// reached with what it held before, until a read ends whole or a settings file is loaded. The
// fitter is told so (cutShortText), since waiting does not help while no controller answers.
bool useSettingsUnlessReading(cDevKL790s& tree, const std::function<void(eControllerStage)>& use,
                              const std::function<void()>& showTreeValue = {}, bool isTold = true);
bool isSettingsUseRefused(cDevKL790s& tree);

}  // namespace fulmora
