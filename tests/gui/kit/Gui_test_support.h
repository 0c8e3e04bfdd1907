#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include <initializer_list>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"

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

// A control as a window lays it out: the container it lies in, whether its own flag shows it,
// whether it is on the screen while the window is shown, and its design text (none: not looked at).
struct sLaidOutControl {
    const char* name;
    const char* container;
    bool ownFlag;
    bool onScreen;
    const char* text = nullptr;
};

inline QString controlText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return memo->toPlainText();
    return {};
}

// Checks every control of the table in a window that is shown.
inline void expectLaidOut(const QWidget* window, std::initializer_list<sLaidOutControl> controls)
{
    ASSERT_TRUE(window->isVisible());
    for (const sLaidOutControl& c : controls) {
        SCOPED_TRACE(c.name);
        const auto* control = window->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->parentWidget(), nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(c.container));
        EXPECT_EQ(!control->isHidden(), c.ownFlag);
        EXPECT_EQ(control->isVisible(), c.onScreen);
        if (c.text != nullptr) {
            EXPECT_EQ(controlText(control), QString::fromUtf8(c.text));
        }
    }
}

}  // namespace fulmora::testing
