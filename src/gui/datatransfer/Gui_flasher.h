#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace fulmora {

// Set while the flashing program runs: no connection attempt and no OBD start happen meanwhile.
// User-interface thread only.
extern bool gFlasherRunning;

// One run of the maker's flashing program. It is started detached, by argument list and never
// through a shell, so quitting this program never ends it: a flash cut short can leave the
// controller without firmware. Its end is watched through a pidfd, which needs no child to reap.
// UI thread only.
class cFlasherRun : public QObject {
public:
    explicit cFlasherRun(QObject* parent = nullptr);
    ~cFlasherRun() override;

    // Starts `program` with `arguments`; `onEnded` runs on the UI thread once it has ended. False,
    // and no call of `onEnded`, when it could not be started.
    bool start(const QString& program, const QStringList& arguments, std::function<void()> onEnded);
    bool isRunning() const { return notifier != nullptr || hasEndPending; }

private:
    void finish();

    int pidFd = -1;
    QSocketNotifier* notifier = nullptr;
    bool hasEndPending = false;
    std::function<void()> ended;
};

}  // namespace fulmora
