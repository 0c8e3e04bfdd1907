#include "gui/kit/Gui_timer.h"

namespace fulmora {

cTimer::cTimer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent), intervalMs(intervalMs), isEnabled(enabled)
{
    timer.setSingleShot(false);
    connect(&timer, &QTimer::timeout, this, &cTimer::trigger);
}

void cTimer::setEnabled(bool value)
{
    if (value == isEnabled) return;
    isEnabled = value;
    update();
}

void cTimer::setInterval(int ms)
{
    if (ms == intervalMs) return;
    intervalMs = ms;
    update();
}

void cTimer::setOnTimer(std::function<void()> handler)
{
    onTimer = std::move(handler);
    update();
}

void cTimer::trigger()
{
    if (onTimer) onTimer();
}

void cTimer::update()
{
    timer.stop();
    if (isEnabled && intervalMs > 0 && onTimer) timer.start(intervalMs);
}

}  // namespace fulmora
