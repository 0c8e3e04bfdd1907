#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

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

}  // namespace fulmora::testing
