#include "gui/kit/Gui_listener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "runtime/Ipc_simple_signal.h"

namespace fulmora {

namespace {

// One event type for all three messages: they share one posted queue per window, so a device
// notification and an OBD notification keep the order in which the workers posted them.
const QEvent::Type kWorkerEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class cWorkerEvent : public QEvent {
public:
    explicit cWorkerEvent(const sWindowMessage& message) : QEvent(kWorkerEventType), message(message) {}
    const sWindowMessage message;
};

}  // namespace

// Lives on the UI thread; the registry's deliver() runs on the worker's thread and only posts.
class cWorkerEventTarget : public QObject, public cMessageSink {
public:
    explicit cWorkerEventTarget(cWorkerListener* owner) : owner(owner) {}

    void deliver(const sWindowMessage& message) override
    {
        QCoreApplication::postEvent(this, new cWorkerEvent(message));
    }

    bool event(QEvent* event) override
    {
        if (event->type() == kWorkerEventType) {
            owner->dispatch(static_cast<cWorkerEvent*>(event)->message);
            return true;
        }
        return QObject::event(event);
    }

private:
    cWorkerListener* owner;
};

cWorkerListener::cWorkerListener()
    : target(std::make_unique<cWorkerEventTarget>(this)), handle(registerWindow(target.get()))
{
}

cWorkerListener::~cWorkerListener()
{
    // Once this returns no delivery runs; deleting the target then discards its queued events.
    unregisterWindow(handle);
}

void cWorkerListener::dispatch(const sWindowMessage& message)
{
    switch (message.message) {
    case WM_DEVICE_DAEMON: onDeviceMessage(message.code, message.value); break;
    case WM_VIS_DAEMON: onVisMessage(message.code); break;
    case WM_OBD_DAEMON: onObdMessage(message.code, message.value); break;
    default: break;
    }
}

void cWorkerListener::onDeviceMessage(int, std::intptr_t) {}
void cWorkerListener::onVisMessage(int) {}
void cWorkerListener::onObdMessage(int, std::intptr_t) {}

}  // namespace fulmora
