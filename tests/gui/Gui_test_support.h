#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "gui/Gui_form.h"
#include "gui/Gui_meters.h"

namespace fulmora::testing {

// Acts on the modal window once its modal loop runs; queue it before the call that opens it.
inline void onModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window open";
            return;
        }
        action(modal);
    });
}

// A shape's fill and a label's text colour as 0x00BBGGRR.
inline std::uint32_t brushOf(const cShapeWidget* shape)
{
    return designFromColor(shape->brushColor());
}

inline std::uint32_t textColourOf(const QLabel* label)
{
    return designFromColor(label->palette().color(QPalette::WindowText));
}

}  // namespace fulmora::testing
