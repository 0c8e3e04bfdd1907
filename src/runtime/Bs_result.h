#pragma once

// The program's integer results: 0 for success, a negative named code for failure. Every layer
// returns these; compare with the name, never with the bare number.
namespace fulmora {

constexpr int kOk = 0;
constexpr int kErrArgument = -3;       // bad argument, missing lower layer or object, port will not open
constexpr int kErrSystem = -4;         // system or port failure; also an exception in a daemon
constexpr int kErrTimeout = -5;
constexpr int kErrPortChanged = -11;   // port setting changed while open
constexpr int kErrPortClosed = -12;
constexpr int kErrBadFrame = -22;
constexpr int kErrUnexpected = -31;    // unexpected reply
constexpr int kErrPassword = -32;      // controller requires the password
constexpr int kErrRefused = -33;       // controller refuses the read

}  // namespace fulmora
