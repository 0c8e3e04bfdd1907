#pragma once

#include <string>

namespace fulmora {

// How far the device daemon has come with its controller, as a window that edits the tree must know.
enum class eControllerStage {
    kNone,     // no controller connected: no daemon, none identified yet, or a daemon whose run has
               // ended (the next connection lays the tree out anew)
    kReading,  // identified, its configuration being read: the read loads each part it reaches over
               // the tree, so an edit of a part not reached yet is lost
    kRead,     // the configuration read: an edit stays in the tree and is written
};

// What the windows need of the device daemon of the current connection (gDevDaemon), so their tests
// can put a fake daemon in its place. UI thread only, like gDevDaemon.
class cDevDaemonAccess {
public:
    virtual ~cDevDaemonAccess() = default;

    // The current daemon, as an identity only (to tell whether it was replaced meanwhile); null while
    // there is none.
    virtual const void* current() = 0;
    // The daemon has read the controller's configuration; false when there is none.
    virtual bool isReady() = 0;
    // The daemon has identified a controller and laid the tree out for its firmware (before it reads
    // the configuration, so also while isReady() is still false): from then until its next
    // identification try, and after its run has ended, the tree's layout is the controller's. The
    // daemon notes the firmware and then lays the tree out under the tree's lock: true may come a
    // moment before the layout; false taken under that lock means nothing is laid out until it is
    // released, and then the tree is laid out anew for the controller. No wait; false when there is
    // none.
    virtual bool isIdentified() = 0;
    // The daemon's run goes on: it may still identify a controller and read its configuration. A run
    // that has ended (the rate step changed the controller's rate, a refused read, a port failure)
    // is never taken up again: the next connection is a new daemon. False already when the windows
    // handle its dmFinished. No wait; false when there is none.
    virtual bool isRunning() = 0;
    // Asked under the tree's lock, in the same hold as an edit, the answer stands for that edit until
    // the daemon's next identification try: the daemon lays the tree out and loads what it reads
    // only under that lock, and becomes ready only after the last load of its read. The
    // identification is asked first, as the daemon clears ready before it notes a new one: a
    // controller identified anew never passes for read. The run is asked last: its end is for good,
    // and an ended run loads nothing more, whatever it came to. kReading may also come a moment after
    // that last load or that end, or from a busy hand-over: an edit is then refused, never lost.
    eControllerStage controllerStage()
    {
        if (!isIdentified()) return eControllerStage::kNone;
        const bool isRead = isReady();
        if (!isRunning()) return eControllerStage::kNone;
        return isRead ? eControllerStage::kRead : eControllerStage::kReading;
    }
    virtual void setWriteThreshold(int priority) = 0;
    virtual void setReadThreshold(int priority) = 0;
    // Hands the typed password (the controller's 8-bit characters) to the login step.
    virtual void supplyPassword(const std::string& password) = 0;
    // Stops the daemon (200 ms, exit code -1), deletes it and empties gDevDaemon.
    virtual void stopAndDelete() = 0;
};

// The program's access to gDevDaemon.
cDevDaemonAccess& programDevDaemonAccess();

}  // namespace fulmora
