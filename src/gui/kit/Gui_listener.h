#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Ipc_window.h"

namespace fulmora {

class cWorkerEventTarget;

// The receiving side of the workers' window messages, mixed into every listening window:
//
//   class TSomeForm : public QWidget, public cWorkerListener { ... onDeviceMessage(...) override; };
//
// On construction it registers a window handle (hand it to the daemons as their slot's window);
// a worker's post queues a Qt event, and the UI thread later calls onDeviceMessage (kWmUser + 0),
// onVisMessage (+1) or onObdMessage (+2), in posting order. The destructor unregisters the handle
// and drops what is still queued, so a worker posting to a window that has gone gets kErrSystem
// and nothing runs on a destroyed window. Construct and destroy on the UI thread; a handler that
// throws ends in the application's error box.
class cWorkerListener {
public:
    cWorkerListener();
    virtual ~cWorkerListener();
    cWorkerListener(const cWorkerListener&) = delete;
    cWorkerListener& operator=(const cWorkerListener&) = delete;

    tWindowHandle messageHandle() const { return handle; }

    virtual void onDeviceMessage(int code, std::intptr_t value);
    virtual void onVisMessage(int code);
    virtual void onObdMessage(int code, std::intptr_t value);

private:
    friend class cWorkerEventTarget;
    void dispatch(const sWindowMessage& message);

    std::unique_ptr<cWorkerEventTarget> target;
    tWindowHandle handle;
};

}  // namespace fulmora
