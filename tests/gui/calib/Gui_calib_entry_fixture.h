// The calibration screen on a test tree (gDevice) at firmware 1220300, made and created, with the
// error box's texts recorded; shared by the entry, change-over and map tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/kit/Gui_error_box.h"
#include "support/Eventually.h"
#include "support/Scoped_global.h"

namespace fulmora::testing {

class CalibEntryTest : public ::testing::Test {
protected:
    CalibEntryTest()
    {
        QLocale::setDefault(QLocale::c());
        *device.controller.softwareVer.value() = 1220300;
        previous = setErrorBoxHandler([this](const QString& message) { messages.push_back(message); });
        form = std::make_unique<TCalibForm>();
        form->FormCreate();
    }

    ~CalibEntryTest() override
    {
        form.reset();
        setErrorBoxHandler(previous);
    }

    // As the user leaves a field: the typed text first, then the focus goes elsewhere.
    void typeAndLeave(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        edit->setModified(true);
        leave(edit);
    }

    void leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        QCoreApplication::sendPostedEvents();
    }

    void enter(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); QCoreApplication::sendPostedEvents(); }

    // The lock is recursive, so another thread has to try it.
    bool isTreeFree()
    {
        auto taken = std::make_shared<std::atomic<bool>>(false);
        std::thread([taken, root = &device] {
            root->lock();
            root->unlock();
            *taken = true;
        }).detach();
        return fulmora::testing::eventually([&] { return taken->load(); });
    }

    cDevKL790s device;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    std::unique_ptr<TCalibForm> form;
    std::vector<QString> messages;
    tErrorBoxHandler previous;
};

}  // namespace fulmora::testing
