// For the windows' edit tests: a device daemon that stands at one stage of its controller, put in
// place of the program's for the windows' edits, the messages the fitter is told, and what a
// refused edit must leave alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTimer>

#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_tree_entry.h"
#include "support/Scoped_global.h"
#include "tree/Ds_root.h"

namespace fulmora::testing {

class cStageDevDaemon : public cDevDaemonAccess {
public:
    cStageDevDaemon() { setEntryDevDaemonAccess(this); }
    ~cStageDevDaemon() override { setEntryDevDaemonAccess(nullptr); }
    cStageDevDaemon(const cStageDevDaemon&) = delete;
    cStageDevDaemon& operator=(const cStageDevDaemon&) = delete;

    const void* current() override { return stage == eControllerStage::kNone ? nullptr : this; }
    bool isReady() override { return stage == eControllerStage::kRead; }
    bool isIdentified() override { return stage != eControllerStage::kNone; }
    bool isRunning() override { return stage != eControllerStage::kNone; }
    void setWriteThreshold(int) override {}
    void setReadThreshold(int) override {}
    void supplyPassword(const std::string&) override {}
    void stopAndDelete() override {}

    eControllerStage stage = eControllerStage::kReading;
};

// The shared message box for one test: every message it opens with is recorded in `told` and closed.
class cToldMessages {
public:
    cToldMessages()
    {
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() != &info) return;
            told.push_back(info.findChild<QLabel*>(QStringLiteral("TextLL"))->text());
            info.setModalResult(kMrOk);
        });
        closer.start();
    }

    std::vector<QString> told;

private:
    TInfoForm info;
    cScopedGlobal<TInfoForm*> infoGlobal{InfoForm, &info};
    QTimer closer;
};

// Every present leaf's value in the controller's image, and the names of the leaves that wait to be
// written.
struct sTreeState {
    std::vector<std::uint8_t> values;
    std::vector<std::string> writeRequested;
    bool operator==(const sTreeState&) const = default;
};

inline sTreeState treeState(cRoot& tree)
{
    sTreeState state;
    std::vector<cElement*> leaves;
    tree.collectLeaves(leaves);
    for (const cElement* leaf : leaves) {
        const std::size_t at = state.values.size();
        state.values.resize(at + leaf->size());
        leaf->store(state.values.data() + at);
        if (leaf->writeRequest() != 0) state.writeRequested.push_back(leaf->fullName());
    }
    return state;
}

}  // namespace fulmora::testing
