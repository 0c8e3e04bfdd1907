#include "gui/kit/Gui_error_box.h"

#include <exception>

#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

namespace fulmora {

namespace {

tErrorBoxHandler& errorBoxHandler()
{
    static tErrorBoxHandler handler;
    return handler;
}

QString textOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

}  // namespace

void showErrorBox(const QString& message)
{
    // A message box shows a sentence: the conversion and table errors come without the full stop.
    const QString text = message.isEmpty() || message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
    if (errorBoxHandler()) {
        errorBoxHandler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

tErrorBoxHandler setErrorBoxHandler(tErrorBoxHandler handler)
{
    tErrorBoxHandler previous = std::move(errorBoxHandler());
    errorBoxHandler() = std::move(handler);
    return previous;
}

bool runGuarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        showErrorBox(textOf(e));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

cApplication::cApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool cApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void reportFieldLater(QObject* context, QLineEdit* edit, const QString& message)
{
    QPointer<QLineEdit> target(edit);
    QMetaObject::invokeMethod(
        context,
        [target, message] {
            if (target) target->setSelection(0, int(target->text().size()));
            showErrorBox(message);
        },
        Qt::QueuedConnection);
}

}  // namespace fulmora
