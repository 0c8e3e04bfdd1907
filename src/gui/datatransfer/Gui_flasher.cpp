#include "gui/datatransfer/Gui_flasher.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/syscall.h>
#include <unistd.h>

namespace fulmora {

bool gFlasherRunning = false;

cFlasherRun::cFlasherRun(QObject* parent) : QObject(parent) {}

cFlasherRun::~cFlasherRun()
{
    if (pidFd >= 0) ::close(pidFd);
}

bool cFlasherRun::start(const QString& program, const QStringList& arguments, std::function<void()> onEnded)
{
    if (isRunning()) return false;
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid) || pid <= 0) return false;
    ended = std::move(onEnded);
    pidFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidFd < 0) {
        // Gone already (or no pidfd to watch it by): its end is due now.
        hasEndPending = true;
        QTimer::singleShot(0, this, [this] { finish(); });
        return true;
    }
    notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { finish(); });
    return true;
}

void cFlasherRun::finish()
{
    if (notifier != nullptr) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    if (pidFd >= 0) {
        ::close(pidFd);
        pidFd = -1;
    }
    hasEndPending = false;
    if (auto onEnded = std::move(ended)) onEnded();
}

}  // namespace fulmora
