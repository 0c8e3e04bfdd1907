#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "gui/diagnostics/Gui_ecu_errors.h"
#include "obd/Obd_daemon.h"

namespace fulmora {

// The petrol ECU's trouble-code page without widgets: what an OBD worker's notification does to
// the page's status and lamp, the texts of a code's row and description, and the report file.

// The page's state after a connection notification; no value when the notification leaves it.
struct sObdLinkState {
    QString status;
    bool isConnected = false;  // the buttons enabled, the trims' lamp lit when the controller shows them
};
std::optional<sObdLinkState> obdLinkState(int code, std::intptr_t value, const tTranslate& translate);

// A code's row in the list: type, code, module, description (empty without any; a pointer to the
// details with two or more).
std::array<QString, 4> dtcRowTexts(const cObdDaemon::sDtc& dtc, const tTranslate& translate);

// The details of a code with several descriptions: its caption and the numbered descriptions.
QString dtcCaption(const cObdDaemon::sDtc& dtc);
QString dtcDescriptions(const cObdDaemon::sDtc& dtc);

// The trouble-code report: every record with its descriptions and frozen frame, CR LF line ends.
// The labels are never translated; the record texts are written byte for byte.
std::string obdErrorReport(const std::vector<cObdDaemon::sDtc>& dtcs);

}  // namespace fulmora
