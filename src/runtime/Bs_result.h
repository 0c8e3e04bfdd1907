#pragma once

// The program's integer results: 0 for success, a negative named code for failure. Every layer
// returns these; compare with the name, never with the bare number.
namespace fulmora {

constexpr int kOk = 0;
constexpr int kErrGeneral = -1;        // a failure with no closer name
constexpr int kErrArgument = -3;       // bad argument, missing lower layer or object, port will not open
constexpr int kErrSystem = -4;         // system or port failure; also a thread whose body threw
constexpr int kErrTimeout = -5;
constexpr int kErrPortChanged = -11;   // port setting changed while open
constexpr int kErrPortClosed = -12;
constexpr int kErrBadFrame = -22;
constexpr int kErrUnexpected = -31;    // unexpected reply
constexpr int kErrPassword = -32;      // controller requires the password
constexpr int kErrRefused = -33;       // controller refuses the read

// The results a status line shows as "COM port error": the port's own failures, kErrSystem to
// kErrGeneral.
constexpr bool isPortError(int result) { return result >= kErrSystem && result <= kErrGeneral; }

// An ELM327-type OBD adapter's error texts, in the order a reply line is searched for them, and a
// reply that lacks the expected line or form.
constexpr int elmBusError = -2000001;         // "BUS ERROR"
constexpr int elmBufferFull = -2000002;       // "BUFFER FULL"
constexpr int elmBusBusy = -2000003;          // "BUS BUSY"
constexpr int elmCanError = -2000004;         // "CAN ERROR"
constexpr int elmFbError = -2000005;          // "FB ERROR"
constexpr int elmDataError = -2000006;        // "DATA ERROR"
constexpr int elmNoData = -2000007;           // "NO DATA"
constexpr int elmRxError = -2000008;          // "RX ERROR"
constexpr int elmUnableToConnect = -2000009;  // "UNABLE TO CONNECT"; also: no protocol found
constexpr int elmBadReply = -2000010;

}  // namespace fulmora
