#pragma once

#include <QWidget>

class QProgressBar;

namespace fulmora {

// The window shown while the program starts: "Initializing...." over a progress bar `Bar` of
// 0 to 16 that the program entry advances once per created window. Created, shown and closed by
// start-up alone; not retranslated later.
class TSplashForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSteps = 16;

    explicit TSplashForm(QWidget* parent = nullptr);

    // Moves the bar; values beyond the range leave it full (or empty).
    void setProgress(int position);
    int progress() const;

private:
    QProgressBar* Bar;
};

}  // namespace fulmora
