#pragma once

#include <functional>

#include <QString>

namespace fulmora {

class cDevDaemonAccess;
class cRoot;

// The fitter's message for an edit refused while the controller's configuration is read.
QString readingText();

// The device daemon that windows' edits ask where the controller stands: the program's (gDevDaemon)
// unless a test has put a fake in its place; nullptr puts the program's back. UI thread only.
cDevDaemonAccess& entryDevDaemonAccess();
void setEntryDevDaemonAccess(cDevDaemonAccess* access);

// A window's edit of the shared tree: an entry on a shown screen or a command that places a write
// request. Where the controller stands is asked under the tree's lock, in the same hold as the edit,
// so the daemon can neither begin nor end its configuration read in between. While it is read the
// read would load the parts it has not reached yet over the edit, so `edit` does not run and false
// comes back; once the lock is released, `showTreeValue` (when given) puts the tree's value back in
// the control, and then, when `isTold`, the shared message box tells the fitter. The control is
// restored first, as the message box takes the focus from it; an edit that the restore itself sets
// off is refused with neither. Otherwise `edit` runs and the lock is released with the signal that
// wakes the daemon; true. False, quietly, when the lock cannot be had. UI thread only; `edit` shows
// no dialog.
bool editTreeUnlessReading(cRoot& tree, const std::function<void()>& edit,
                           const std::function<void()>& showTreeValue = {}, bool isTold = true);

// For an action whose edits come later, each in a hold of its own (a calibration procedure's
// start): true, and the fitter told, while the configuration is read.
bool isRefusedWhileReading(cRoot& tree);

}  // namespace fulmora
