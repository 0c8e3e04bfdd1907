#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Ipc_simple_signal.h"
#include "runtime/Mt_thread.h"

namespace fulmora {

// A worker thread whose body is framed by two notifications to its listening windows: dmStarted
// (value 0) before the body, dmFinished (value = the body's result, kErrSystem after an exception)
// after it. A daemon whose body ends because it was asked to stop (it met the request: see
// stopNoticed() in Mt_stop.h) posts no dmFinished, so no window restarts a worker that was stopped
// on purpose. A body that returned on its own reports its result, even when the stop follows at once.
//
// Creator's order: construct (thread held at its gate) -> setMessageId -> connect per window ->
// resume. To end it: stopAndFree() (Mt_thread.h). The destructor joins the thread before it frees
// the signal; derived daemons call close() first thing in their own destructor.
class cDaemon : public cThread {
public:
    cDaemon();
    ~cDaemon() override;

    void setMessageId(int id) { msgId = id; }
    int messageId() const { return msgId; }
    // The signal owns the slot from then on.
    void connect(cSimpleSignalSlot* slot) { signal.append(slot); }
    // Posts kWmUser + message number with the code and value to every window, in connection order.
    virtual void notify(int code, std::intptr_t value);
    // The body has returned (or thrown), or the thread has ended without running it. Set before
    // dmFinished is posted, so a window handling dmFinished finds it true; a thread created again
    // starts unfinished. Any thread.
    bool hasFinished() const { return finished.load() || hasEnded(); }

protected:
    int run() override;
    virtual int body() = 0;
    void clearRunState() override { finished.store(false); }

private:
    cSimpleSignal signal;
    int msgId = 0;
    std::atomic<bool> finished{false};
};

}  // namespace fulmora
