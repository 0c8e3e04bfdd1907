// The window of the process tests and of the start-up benchmark into a running program. Only the
// probed build (fulmora_probed) links this unit; the released program carries none of it. It opens
// when QApplication is constructed and the environment variable FULMORA_TEST_PROBE names a file;
// without it nothing is installed.
//
// It appends to that file:
//   shown <ms>            once, when the main window first paints (steady clock, CLOCK_MONOTONIC)
//   label <name>=<text>   whenever a named label of the main window shows another text
//   modal <name>          whenever another modal dialog opens (its object name; empty: none)
//   tree <path>=<hex>     in answer to "tree <path>": the element's bytes as the tree holds them
//                         (none for a path that names no element)
//   tree <path> refused   in answer to "tree <path>" for a password element or a container of one
//   shot <file>           in answer to "shot <file>": the main window's screen area saved as PNG
// and reads commands, one a line, from standard input:
//   key <Qt key name>     types the key into the modal dialog, else the active window, else the
//                         main window (Escape, Return, Y, F2, ...)
//   tree <path>, shot <file>
// It reads and writes nothing else; the program does not depend on it.
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMetaEnum>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "tree/Ds_container.h"

namespace fulmora {

namespace {

constexpr int kLabelPollMs = 100;
constexpr const char* kMainWindowName = "MainForm";

QWidget* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(kMainWindowName)) return window;
    }
    return nullptr;
}

// The element at a dotted path below the root, or null.
const cElement* findElement(const cContainer& root, const QString& path)
{
    const cElement* element = &root;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        const auto* container = dynamic_cast<const cContainer*>(element);
        if (!container) return nullptr;
        const cElement* next = nullptr;
        for (const cElement* child : container->children()) {
            if (QString::fromStdString(child->name()) == part) next = child;
        }
        if (!next) return nullptr;
        element = next;
    }
    return element;
}

// The controller's password travels in the clear in the tree: neither password element, nor a
// container whose bytes would hold one, is ever answered, whatever path names it.
bool holdsPassword(const cDevKL790s& device, const cElement* element)
{
    const cElement* const secrets[] = {&device.controller.passwd, &device.controller.passwdCmp};
    for (const cElement* secret : secrets) {
        for (const cElement* node = secret; node != nullptr; node = node->parent()) {
            if (node == element) return true;
        }
    }
    return false;
}

class cTestProbe : public QObject {
public:
    explicit cTestProbe(const QString& fileName) : QObject(qApp), out(fileName)
    {
        out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        qApp->installEventFilter(this);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { reportLabels(); });
        poll->start(kLabelPollMs);
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] { readCommands(input); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isShown && event->type() == QEvent::Paint && watched->objectName() == QLatin1String(kMainWindowName)) {
            isShown = true;
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            write(QStringLiteral("shown %1").arg(now.count()));
        }
        return false;
    }

private:
    void write(const QString& line)
    {
        QString text = line;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out.write((text + QLatin1Char('\n')).toUtf8());
    }

    void reportLabels()
    {
        const QWidget* dialog = QApplication::activeModalWidget();
        const QString modalName = dialog ? dialog->objectName() : QString();
        if (modalName != modal) {
            modal = modalName;
            write(QStringLiteral("modal %1").arg(modal));
        }
        QWidget* window = mainWindow();
        if (!window) return;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->objectName().isEmpty()) continue;
            QString& known = labels[label->objectName()];
            if (known == label->text()) continue;
            known = label->text();
            write(QStringLiteral("label %1=%2").arg(label->objectName(), known));
        }
    }

    void readCommands(QSocketNotifier* input)
    {
        char buffer[512];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input->setEnabled(false);  // the test closed its end
            return;
        }
        pending.append(buffer, count);
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            run(line);
        }
    }

    void run(const QString& line)
    {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("key")) typeKey(argument);
        if (command == QLatin1String("tree")) reportElement(argument);
        if (command == QLatin1String("shot")) saveShot(argument);
    }

    // Keys go to the platform window, as typed keys do: the windows' key previews watch it there.
    void typeKey(const QString& name)
    {
        const QKeySequence sequence = QKeySequence::fromString(name);
        if (sequence.isEmpty()) return;
        const int key = sequence[0].key();
        QWidget* target = QApplication::activeModalWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = mainWindow();
        QWindow* window = target ? target->window()->windowHandle() : nullptr;
        if (!window) return;
        const QString text = name.size() == 1 ? name : QString();
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    void reportElement(const QString& path)
    {
        if (!gDevice) return;
        gDevice->lock();
        const cElement* element = findElement(*gDevice, path);
        const bool isRefused = holdsPassword(*gDevice, element);
        QByteArray bytes;
        if (element && !isRefused) {
            std::vector<unsigned char> raw(element->size());
            element->storeRaw(raw.data());
            bytes = QByteArray(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
        }
        gDevice->unlock();
        if (isRefused) {
            write(QStringLiteral("tree %1 refused").arg(path));
            return;
        }
        write(QStringLiteral("tree %1=%2").arg(path, QString::fromLatin1(bytes.toHex())));
    }

    void saveShot(const QString& fileName)
    {
        QWidget* window = mainWindow();
        if (!window) return;
        QPixmap picture;
        if (QScreen* screen = window->screen()) picture = screen->grabWindow(window->winId());
        if (picture.isNull()) picture = window->grab();
        picture.save(fileName, "PNG");
        write(QStringLiteral("shot %1").arg(fileName));
    }

    QFile out;
    QByteArray pending;
    std::map<QString, QString> labels;
    QString modal;
    bool isShown = false;
};

void installTestProbe()
{
    const char* fileName = std::getenv("FULMORA_TEST_PROBE");
    if (!fileName || !*fileName) return;
    new cTestProbe(QString::fromLocal8Bit(fileName));
}

// Runs inside the application object's construction, so the probed build shares the released
// program's entry unchanged.
Q_COREAPP_STARTUP_FUNCTION(installTestProbe)

}  // namespace

}  // namespace fulmora
