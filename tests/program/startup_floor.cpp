// The floor of the start-up benchmark: the least a Qt Widgets program does to show one window of the
// main window's size. Prints "shown <ms>" (steady clock) at its first paint and ends.
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class cFloorWindow : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !isShown) {
            isShown = true;
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::printf("shown %lld\n", static_cast<long long>(now.count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QWidget::event(event);
    }

private:
    bool isShown = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    cFloorWindow window;
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
