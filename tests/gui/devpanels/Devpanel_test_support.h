#pragma once

#include <thread>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_error_box.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"

namespace fulmora::testing {

// Collects what the error box would show.
class cErrorBoxRecorder {
public:
    cErrorBoxRecorder()
    {
        previous = setErrorBoxHandler([this](const QString& text) { texts.append(text); });
    }
    ~cErrorBoxRecorder() { setErrorBoxHandler(previous); }

    QStringList texts;

private:
    tErrorBoxHandler previous;
};

// Whether another thread could take the tree's lock now: a handler must never leave it held.
inline bool isTreeFree(cDevKL790s& device)
{
    int result = kErrSystem;
    std::thread other([&] {
        result = device.mutex()->lock(0);
        if (result == kOk) device.mutex()->unlock();
    });
    other.join();
    return result == kOk;
}

// Consumes the tree's change event: true when something signalled it since the last call.
inline bool wasSignalled(cDevKL790s& device)
{
    return device.changedEvent()->isSignalled();
}

inline void post(tWindowHandle window, int message, int code, std::intptr_t value = 0)
{
    postWindowMessage(window, message, code, value);
    QCoreApplication::processEvents();
}

}  // namespace fulmora::testing
