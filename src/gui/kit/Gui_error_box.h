#pragma once

#include <functional>

#include <QApplication>
#include <QString>

class QLineEdit;

namespace fulmora {

// The application's error box: what an exception that reached the event loop or a window's
// creation step has to say, shown to the user in a modal message box. No exception crosses the
// event loop: cApplication catches it around every event and shows it here.
// A text that does not end in a full stop is shown with one.
void showErrorBox(const QString& message);

// A field's refusal, shown once the focus change that raised it has finished: a modal box opened
// inside a focus-out handler would fight the focus change. The field's whole text is selected
// then too, since an edit drops its selection when it loses the focus. context: the window that
// owns the field; nothing is shown once it is gone.
void reportFieldLater(QObject* context, QLineEdit* edit, const QString& message);

// Runs `step` and shows any exception it throws in the error box instead of passing it on.
// Answers false when it caught one. Windows wrap their creation step in it, so a failure there
// is reported and the window still exists.
bool runGuarded(const std::function<void()>& step);

// Replaces how the error box is shown (tests record the text instead of closing a modal box);
// an empty handler restores the message box. Answers the previous handler. UI thread only.
using tErrorBoxHandler = std::function<void(const QString&)>;
tErrorBoxHandler setErrorBoxHandler(tErrorBoxHandler handler);

// The program's QApplication: every event handler runs inside runGuarded.
class cApplication : public QApplication {
    Q_OBJECT

public:
    cApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace fulmora
