#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "obd/Obd_starter.h"
#include "runtime/Ipc_window.h"

// What the other windows ask of the main window and of the shell that knows every window. A screen
// includes this, never the main window's class: it switches screens, writes the main window's
// status and capture lines, and learns which windows hear the workers. The calls on the main
// window do nothing while it does not exist (MainForm empty). UI thread only.

namespace fulmora::mainwindow {

// The five main screens, which the main window's buttons and F2 to F6 open.
enum class eScreen { kConfig, kCalib, kDisplay, kDataEx, kDiagnostics };

// Opens a screen through the main window's button for it; nothing without a main window.
void showScreen(eScreen screen);
// Shows, raises and activates a screen's window, with or without a main window: what the main
// window's buttons do, and the configuration window's own screen buttons.
void raiseScreen(eScreen screen);

// The status panel's port lines: a port error (isPortError) shows "COM port error", anything else
// clears the line.
void showEcuPortError(int result);
void showObdPortError(int result);
// The OBD adapter's line after a start.
void showObdStatus(eObdStatus status);
// The Connect button lies on a panel that never shows; its own flag decides whether F12 connects.
void setConnectButtonVisible(bool visible);

// The capture group: the phase caption with its number (": 3") and the elapsed time, and the group's
// colour (0x00BBGGRR).
void showCapturePhase(const QString& number, const QString& elapsed);
void setCaptureColour(std::uint32_t colour);

}  // namespace fulmora::mainwindow

namespace fulmora {

// The name odProtocol's value (its low byte, signed) stands for; empty for any other value. The
// main window's OBD line and the trouble-code page both show it.
QString obdProtocolName(std::intptr_t value);

// The windows that hear the device daemon, in their order (main window, options page,
// configuration window, calibration, live display, idle and drive autocalibration, password
// dialog, diagnostics, debug panel, pre-calibration, watch window, gas-injector window), and the
// eleven that hear the live-data daemon and the OBD worker; windows that do not exist or do not
// listen are left out.
std::vector<tWindowHandle> deviceListenerHandles();
std::vector<tWindowHandle> liveListenerHandles();

}  // namespace fulmora
