#pragma once

#include "runtime/Bs_object.h"

namespace fulmora {

class cDriveForm;

// A drive calibration procedure as the drive calibration window holds it. It has no thread: the
// window creates it on a start, calls start at once, then once per accepted live-data tick asks
// isFinished and, while that answers false, calls tick. A user finish calls stop and deletes it;
// a procedure that set `finished` itself is deleted on the next tick without stop.
//
//     created --start--> running --tick*--> finished (self) --next tick--> deleted
//                           \--user finish--> stop --> deleted
//
// A tick that opens a modal dialog lets the event loop run; the window drops the ticks that arrive
// meanwhile, so tick never runs nested. UI thread only. The destructor touches neither the tree nor
// the window: at program exit both may be going.
class cDriveCalib : public cObject {
public:
    explicit cDriveCalib(cDriveForm& form) : form(form) {}

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void tick() = 0;
    virtual bool isFinished() const { return finished; }
    // Asked every two seconds; while false the window repeats the fuel-switch request.
    virtual bool fuelStateReached() { return true; }
    // Multiplier of the gas injection time that other screens show while the procedure exists.
    virtual float factor() const { return 1.0f; }

    // Set by the guided procedure while its continue-on-drive question is open.
    bool idleResultGuard = false;

protected:
    cDriveForm& form;
    bool finished = false;
};

}  // namespace fulmora
