#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Mt_daemon.h"
#include "runtime/Mt_event.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

class cDevKL790s;
class cElement;
class cFulmora;
class cMemAccessLayer;
class cTreeMap;

// Notification codes of the device daemon (posted as WM_DEVICE_DAEMON; dmStarted and dmFinished are
// the daemon's own). ddWritten and ddRead carry the address of the element's cElement object, which
// the windows compare with the elements they know; 0 closes a pass.
constexpr int ddConnecting = 2;      // 0: an identification try begins
constexpr int ddGaveUp = 3;          // 0: three tries failed; kErrRefused: the controller refused a read
constexpr int ddIdentified = 4;      // 0 identified or logged in; kErrPassword; kErrSystem/kErrArgument;
                                     // or the code of a failed hand-over mutex wait
constexpr int ddBaudChanged = 5;     // the rate step's result; the run then ends with 0
constexpr int ddConfigReading = 6;   // 0
constexpr int ddConfigRead = 7;      // the configuration read's result
constexpr int ddRandomPassword = 8;  // 0 fetched and stored, else the failure
constexpr int ddWritten = 9;         // the element written; 0 at the end of a write pass
constexpr int ddRead = 10;           // the element read; 0 at the end of a read pass

// The daemon's result (and dmFinished value) when it gave up: three identification tries without
// an answer, or the controller refused a read. The connection manager acts on the ddGaveUp posted
// before it, so this result starts no second restart.
constexpr int kGaveUp = 3;

// Request priorities of the tree's elements (0: none); within a pass the higher is served first.
// Windows and the live-data daemon ask with kWindowRequest. While it connects, the daemon serves
// only its own requests (both thresholds stand at kConnectRequest): the configuration read asks
// for its parts at kConnectRequest and four ranks above, kConnectRequest4 first.
constexpr int kWindowRequest = 1;
constexpr int kConnectRequest = 100;
constexpr int kConnectRequest1 = 101;
constexpr int kConnectRequest2 = 102;
constexpr int kConnectRequest3 = 103;
constexpr int kConnectRequest4 = 104;

// supplyPassword's and randomPassword's answer when the hand-over mutex was not had in time.
constexpr int kHandOverBusy = 1;

// The worker that owns one connection to the controller: it identifies the controller, lets the
// user log in, checks the controller's serial rate setting, reads the configuration into the shared
// tree, updates the capability object and then keeps tree and controller in step until it is
// stopped or the link fails. A link failure starts the sequence again within the same thread.
//
//   attempt start (line drained, requests cleared, thresholds 100/100) <-------------+
//     | stop: end 0                                                                   |
//     v                                                                               |
//   identify (3 tries) --no answer x3: ddGaveUp 0, end 3; refused: ddGaveUp -33, end 3|
//     | -32                          | 0                                              |
//     v                              v                                                |
//   login loop --password/stop--> (next attempt)   baud-rate step --changed: end 0    |
//                                                    | 0              -5/-31/-32 -----+
//                                                    v                                |
//                                 configuration read, capability update, ddConfigRead |
//                                                    | 0              -5/-31/-32 -----+
//                                                    v                                |
//                                 poll: write pass + read pass on each tree signal ---+
//
// Threads: the connection manager builds it on the user-interface thread with the tree, a fresh
// memory image and a fresh protocol stack (all three handed over: the daemon owns the map and the
// stack), sets the wanted rate, message number 0 and the windows, then resumes it. The hand-over
// operations below are for the user-interface thread; everything else runs on the daemon's thread.
//
// Locks: the tree's lock is taken only around accesses to the tree, never while the link is in use.
// The hand-over mutex guards the thresholds, the ready flag and both password texts; it is never held
// while the tree's lock is taken or the link is used. Every wait of the daemon also wakes on its stop
// request, so stopAndFree() ends it within milliseconds, also in the middle of a transfer: a transfer
// cut short by the stop counts as the stop, not as a failure, and leaves the tree as it was.
class cDevDaemon : public cDaemon {
public:
    // The thread exists, held at its gate. capabilities may be null (nothing is updated then).
    cDevDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* capabilities = nullptr);
    ~cDevDaemon() override;

    // Hand-over; each waits at most 100 ms for the hand-over mutex.
    bool isReady();                                 // false when the wait times out
    void setWriteThreshold(const int& priority);    // nothing changes when the wait times out
    void setReadThreshold(const int& priority);
    int writeThreshold();                           // kWindowRequest when the wait times out
    int readThreshold();
    // 0, or kHandOverBusy (nothing stored or signalled). The password is never logged.
    int supplyPassword(const std::string& password);
    int requestRandomPassword();
    // The random password last fetched in the login loop: 0, or kHandOverBusy.
    int randomPassword(std::string& out);
    // Before resume: 2400, 4800, 9600, 19200 or 38400 give 0; anything else kErrArgument.
    int setWantedBaudRate(int baud);
    // The identified controller's firmware, from before the tree is laid out for it (under the tree's
    // lock) on; 0 from each identification try's start until it identifies. Any thread.
    unsigned softwareVer() const { return version.load(); }

protected:
    int body() override;

private:
    // One attempt from its start: a result that ends the run, or again set for the next attempt.
    int attempt(bool& again);
    int afterFailure(int result, bool& again);
    int identify();
    // Sets the ready flag under the hand-over mutex; when that is not had in time, posts
    // ddIdentified with the wait's result and answers it.
    int storeReady(bool on);
    int login();
    int negotiateBaudRate(bool& changed);
    int readConfiguration();
    void updateCapabilities();
    int poll();
    int sync();
    int writePass();
    // How a read pass puts what it read into the tree.
    enum class eLoad {
        // The connection's own reads, before any write pass: the tree takes the controller's values.
        // What the tree held came from no controller of this connection, so a window's change to
        // it was made on a value the controller may not hold (a request that keeps bit 7 of
        // controller.control takes it from the tree) and must not replace the controller's.
        asRead,
        // The poll phase: a value a window changed since the last write pass stays, and the next
        // write pass sends it.
        keepingEdits,
    };
    int readPass(eLoad load);
    // True when a failed result comes from the stop request cutting a wait or transfer short.
    bool isStopped(int result);
    void notifyElement(int code, const cElement* element);

    cDevKL790s* tree;
    std::unique_ptr<cTreeMap> map;
    std::unique_ptr<cMemAccessLayer> protocol;
    cFulmora* capabilities;
    cMutex handOver{false};
    cEvent randomPasswordRequest{false, false};
    cEvent passwordGiven{false, false};

    // Guarded by handOver.
    int writeLimit = kConnectRequest;
    int readLimit = kConnectRequest;
    bool ready = false;
    std::string password;
    std::string randomText;

    int idleCount = 0;
    int wantedBaudRate = 9600;
    std::atomic<unsigned> version{0};
};

}  // namespace fulmora
