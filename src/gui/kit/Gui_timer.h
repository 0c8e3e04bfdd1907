#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace fulmora {

// A window's timer: it runs while enabled with a positive interval
// and a handler, fires every interval until disabled, and restarts its countdown whenever the
// enabled flag or the interval changes value. Tests read enabled() and interval() and call
// trigger() in place of waiting. UI thread only.
class cTimer : public QObject {
    Q_OBJECT

public:
    explicit cTimer(QObject* parent = nullptr, int intervalMs = 1000, bool enabled = true);

    void setEnabled(bool value);
    bool enabled() const { return isEnabled; }
    void setInterval(int ms);
    int interval() const { return intervalMs; }
    void setOnTimer(std::function<void()> handler);
    // True while the underlying timer counts down.
    bool isRunning() const { return timer.isActive(); }
    // Runs the handler as if the interval had elapsed.
    void trigger();

private:
    void update();

    QTimer timer;
    std::function<void()> onTimer;
    int intervalMs;
    bool isEnabled;
};

}  // namespace fulmora
