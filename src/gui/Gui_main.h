#pragma once

#include <QMainWindow>

namespace fulmora {

// The program's main window.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
};

}  // namespace fulmora
