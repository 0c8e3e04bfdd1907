#include "link/Dd_dev_daemon.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Cm_ma_layer.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Dm_tree_map.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kHandOverWaitMs = 100;
constexpr int kPasswordWaitMs = 200;
constexpr int kEventWaitMs = 10;
constexpr int kIdentificationTries = 3;
constexpr int kLowestThreadPriority = 1;
// Within this many empty read passes after connecting the idle daemon stays silent.
constexpr int kIdleQuietPeriod = 30;
// Firmware from which the controller keeps its own serial rate setting.
constexpr unsigned kFirstRateSettingVersion = 1101336;
constexpr unsigned kFirstMapVersion = 1100001;
constexpr unsigned kFirstSensorEmulationVersion = 1200000;

// A failure after which the same thread starts a new attempt: the line dropped a frame, or the
// controller wants the password again.
bool isRetryable(int result)
{
    return result == kErrTimeout || result == kErrUnexpected || result == kErrPassword;
}

int rateOfCode(int code)
{
    switch (code) {
    case 1: return 2400;
    case 2: return 4800;
    case 4: return 19200;
    case 5: return 38400;
    default: return 9600;
    }
}

int codeOfRate(int baud)
{
    switch (baud) {
    case 2400: return 1;
    case 4800: return 2;
    case 19200: return 4;
    case 38400: return 5;
    default: return 3;
    }
}

// Request priorities of one pass, taken once so that sorting and serving see the same numbers.
template <typename Request>
std::vector<std::pair<cElement*, int>> sortedRequests(std::vector<cElement*> elements, Request request)
{
    std::vector<std::pair<cElement*, int>> out;
    out.reserve(elements.size());
    for (cElement* e : elements) out.emplace_back(e, request(*e));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace

cDevDaemon::cDevDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* capabilities)
    : tree(tree),
      map(map),
      protocol(protocol),
      capabilities(capabilities)
{
}

cDevDaemon::~cDevDaemon()
{
    // The body uses the map, the stack and the events until its thread is joined.
    close();
}

// ---- hand-over ----

bool cDevDaemon::isReady()
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    return lock.isHeld() && ready;
}

void cDevDaemon::setWriteThreshold(const int& priority)
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    if (lock.isHeld()) writeLimit = priority;
}

void cDevDaemon::setReadThreshold(const int& priority)
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    if (lock.isHeld()) readLimit = priority;
}

int cDevDaemon::writeThreshold()
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    return lock.isHeld() ? writeLimit : kWindowRequest;
}

int cDevDaemon::readThreshold()
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    return lock.isHeld() ? readLimit : kWindowRequest;
}

int cDevDaemon::supplyPassword(const std::string& given)
{
    {
        cMutexLock lock(&handOver, kHandOverWaitMs);
        if (!lock.isHeld()) return kHandOverBusy;
        password = given;
    }
    passwordGiven.set();
    return kOk;
}

int cDevDaemon::requestRandomPassword()
{
    randomPasswordRequest.set();
    return kOk;
}

int cDevDaemon::randomPassword(std::string& out)
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    if (!lock.isHeld()) return kHandOverBusy;
    out = randomText;
    return kOk;
}

int cDevDaemon::setWantedBaudRate(int baud)
{
    switch (baud) {
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
        wantedBaudRate = baud;
        return kOk;
    default:
        return kErrArgument;
    }
}

// ---- connection sequence ----

bool cDevDaemon::isStopped(int result) { return result != kOk && stopRequested(); }

void cDevDaemon::notifyElement(int code, const cElement* element)
{
    notify(code, reinterpret_cast<std::intptr_t>(element));
}

int cDevDaemon::body()
{
    setPriority(kLowestThreadPriority);
    for (;;) {
        if (stopRequested()) return kOk;
        bool again = false;
        const int result = attempt(again);
        if (!again) return result;
    }
}

int cDevDaemon::attempt(bool& again)
{
    // The reply to a request of the last attempt may still be on its way: it must not be taken
    // for the identification's answer.
    (void)protocol->resynchronise();
    {
        // Requests left on absent leaves would fire once a later controller makes them present.
        cTreeLock lock(*tree);
        clearAllRequests(*tree);
    }
    randomPasswordRequest.reset();
    passwordGiven.reset();
    setWriteThreshold(kConnectRequest);
    setReadThreshold(kConnectRequest);

    int r = kErrUnexpected;
    for (int tries = 0;; ++tries) {
        if (stopRequested()) return kOk;
        if (tries == kIdentificationTries) {
            notify(ddGaveUp, 0);
            return kGaveUp;
        }
        r = identify();
        if (isStopped(r) && r != kErrPassword) return kOk;
        if (r == kErrRefused) {
            notify(ddGaveUp, kErrRefused);
            return kGaveUp;
        }
        if (r == kOk || r == kErrPassword) break;
        if (r == kErrSystem || r == kErrArgument) return r;
    }
    if (r == kErrPassword) {
        // Identified again on the next attempt, now with the password given.
        if (login() == kOk) notify(ddIdentified, 0);
        again = true;
        return kOk;
    }
    notify(ddIdentified, 0);

    bool changed = false;
    const int b = negotiateBaudRate(changed);
    if (changed) {
        notify(ddBaudChanged, b);
        return kOk;
    }
    if (b != kOk) return afterFailure(b, again);

    notify(ddConfigReading, 0);
    const int c = readConfiguration();
    updateCapabilities();
    notify(ddConfigRead, c);
    if (c != kOk) return afterFailure(c, again);

    idleCount = 0;
    while (!stopRequested()) {
        const int p = poll();
        if (p == kOk) continue;
        if (isStopped(p)) return kOk;
        if (isRetryable(p)) break;
        return p;
    }
    // A link failure, or the stop, which the next attempt start sees.
    again = true;
    return kOk;
}

int cDevDaemon::afterFailure(int result, bool& again)
{
    if (isStopped(result)) return kOk;
    if (isRetryable(result)) {
        again = true;
        return kOk;
    }
    if (result == kErrRefused) notify(ddGaveUp, kErrRefused);
    return result;
}

int cDevDaemon::identify()
{
    version.store(0);
    if (const int h = storeReady(false); h != kOk) return h;
    notify(ddConnecting, 0);
    unsigned found = 0;
    const int r = protocol->readSoftwareVer(found);
    if (isStopped(r)) return r;
    if (r == kErrPassword) {
        notify(ddIdentified, kErrPassword);
        return r;
    }
    if (r == kOk) {
        version.store(found);
        {
            cTreeLock lock(*tree);
            tree->setByteOrder(protocol->isDeviceLittleEndian(), isHostLittleEndian());
            tree->setVersion(found);
            // Presence and byte order decide the layout: the image is valid only for them.
            map->build();
            map->store();
        }
        notify(ddIdentified, 0);
        return kOk;
    }
    if (r == kErrSystem || r == kErrArgument) notify(ddIdentified, r);
    return r;
}

int cDevDaemon::storeReady(bool on)
{
    cMutexLock lock(&handOver, kHandOverWaitMs);
    if (!lock.isHeld()) {
        notify(ddIdentified, lock.result());
        return lock.result();
    }
    ready = on;
    return kOk;
}

int cDevDaemon::login()
{
    for (;;) {
        if (stopRequested()) return kErrPassword;
        if (passwordGiven.wait(kEventWaitMs) == kOk) {
            std::string copy;
            {
                cMutexLock lock(&handOver, kPasswordWaitMs);
                if (!lock.isHeld()) return lock.result();
                copy = password;
            }
            const int r = protocol->login(copy);
            std::fill(copy.begin(), copy.end(), '\0');
            return r;
        }
        if (randomPasswordRequest.wait(kEventWaitMs) != kOk) continue;
        std::string text;
        const int r = protocol->fetchRandomPassword(text);
        if (isStopped(r)) return kErrPassword;
        if (r != kOk) {
            notify(ddRandomPassword, r);
            return r;
        }
        {
            cMutexLock lock(&handOver, kPasswordWaitMs);
            if (!lock.isHeld()) {
                notify(ddRandomPassword, lock.result());
                return lock.result();
            }
            randomText = text;
        }
        notify(ddRandomPassword, 0);
    }
}

int cDevDaemon::negotiateBaudRate(bool& changed)
{
    changed = false;
    setWriteThreshold(kConnectRequest);
    setReadThreshold(kConnectRequest);
    if (version.load() >= kFirstRateSettingVersion) {
        {
            cTreeLock lock(*tree);
            tree->controller.sciBaudrate.setReadRequest(kConnectRequest1);
        }
        int r = readPass(eLoad::asRead);
        if (r != kOk) return r;
        int code;
        {
            cTreeLock lock(*tree);
            code = *tree->controller.sciBaudrate.value();
        }
        if (rateOfCode(code) != wantedBaudRate) {
            changed = true;
            {
                cTreeLock lock(*tree);
                *tree->controller.sciBaudrate.value() = static_cast<unsigned char>(codeOfRate(wantedBaudRate));
                tree->controller.sciBaudrate.setWriteRequest(kConnectRequest1);
            }
            r = writePass();
            if (r != kOk) return r;
        }
    }
    setWriteThreshold(kWindowRequest);
    setReadThreshold(kWindowRequest);
    return kOk;
}

int cDevDaemon::readConfiguration()
{
    setReadThreshold(kConnectRequest);
    setWriteThreshold(kConnectRequest);
    {
        cTreeLock lock(*tree);
        if (lock.result() != kOk) return lock.result();
        // From here until the windows show a read that ended whole, the tree may mix this
        // controller's values with what it held before.
        tree->beginConfigurationRead();
        clearAllRequests(*tree);
        // A container passes its request to its present children, so a later line overrides an
        // earlier one for its part; the higher requests are read first.
        const bool hasMaps = version.load() >= kFirstMapVersion;
        tree->config.setReadRequest(kConnectRequest);
        tree->config.engine.setReadRequest(kConnectRequest1);
        tree->config.injector.injCharacteristic.setReadRequest(kConnectRequest2);
        tree->calib.setReadRequest(kConnectRequest);
        if (hasMaps) {
            tree->calib.userMap.setReadRequest(kConnectRequest1);
            tree->calib.psiMap.setReadRequest(kConnectRequest2);
            tree->calib.changeOver.setReadRequest(kConnectRequest3);
        }
        tree->controller.setReadRequest(kConnectRequest1);
        // The password stays in the controller.
        tree->controller.passwd.setReadRequest(0);
        tree->controller.passwdCmp.setReadRequest(0);
        tree->display.setReadRequest(kConnectRequest);
        tree->diagn.events.setReadRequest(kConnectRequest);
        tree->diagn2.events.mode.setReadRequest(kConnectRequest);
        tree->diagn2.events.index.setReadRequest(kConnectRequest);
        tree->diagn2.events.mask.setReadRequest(kConnectRequest);
        tree->passport.setReadRequest(kConnectRequest4);
        tree->simul.setReadRequest(kConnectRequest);
    }
    const int r = readPass(eLoad::asRead);
    if (const int h = storeReady(true); h != kOk) return h;
    if (r == kOk) {
        // Every part loaded: the windows may show the tree as this controller's whole, whenever
        // they take the notification below. Noted only once it is certain to be posted with 0.
        cTreeLock lock(*tree);
        if (lock.result() != kOk) return lock.result();
        tree->endConfigurationRead();
    }
    setReadThreshold(kWindowRequest);
    return r;
}

void cDevDaemon::updateCapabilities()
{
    unsigned softwareVer;
    unsigned char id;
    unsigned char sensorEmulation;
    unsigned hardwareVer;
    {
        cTreeLock lock(*tree);
        softwareVer = *tree->controller.softwareVer.value();
        id = *tree->controller.id.value();
        sensorEmulation = *tree->config.engine.sensorEmulation.value();
        hardwareVer = *tree->controller.hardwareVer.value();
    }
    if (softwareVer < kFirstSensorEmulationVersion) sensorEmulation = 0;
    if (capabilities) capabilities->update(softwareVer, id, sensorEmulation, hardwareVer);
}

int cDevDaemon::poll()
{
    const int w = tree->changedEvent()->wait(kEventWaitMs);
    if (w == kOk) return sync();
    if (w != kErrTimeout) return w;
    // Counted in empty read passes, not in time-outs: right after connecting the daemon is silent.
    if (idleCount % kIdleQuietPeriod == 0) return kOk;
    return protocol->ping();
}

// ---- write and read passes ----

int cDevDaemon::sync()
{
    const int r = writePass();
    if (r != kOk) return r;
    return readPass(eLoad::keepingEdits);
}

int cDevDaemon::writePass()
{
    const int threshold = writeThreshold();
    std::vector<cTreeMapChunk*> chunks;
    {
        cTreeLock lock(*tree);
        map->markChanges();
        std::vector<cElement*> requested;
        tree->collectWriteRequested(requested);
        for (const auto& [element, request] :
             sortedRequests(std::move(requested), [](const cElement& e) { return e.writeRequest(); })) {
            if (request < threshold) continue;
            cTreeMapChunk* chunk = map->findChunk(element);
            if (!chunk) continue;
            chunks.push_back(chunk);
            // The image holds what is sent, so the next pass finds changes made meanwhile.
            chunk->store();
            element->setWriteRequest(0);
            element->setReadRequest(0);
        }
    }
    if (chunks.empty()) return kOk;
    for (cTreeMapChunk* chunk : chunks) {
        if (stopRequested()) break;
        const int r = protocol->writeChunk(*chunk);
        if (isStopped(r)) break;
        if (r != kOk) return r;
        notifyElement(ddWritten, chunk->element());
    }
    notify(ddWritten, 0);
    return kOk;
}

int cDevDaemon::readPass(eLoad load)
{
    const int threshold = readThreshold();
    std::vector<cTreeMapChunk*> chunks;
    {
        cTreeLock lock(*tree);
        std::vector<cElement*> requested;
        tree->collectReadRequested(requested);
        for (const auto& [element, request] :
             sortedRequests(std::move(requested), [](const cElement& e) { return e.readRequest(); })) {
            if (request < threshold) continue;
            cTreeMapChunk* chunk = map->findChunk(element);
            if (!chunk) continue;
            chunks.push_back(chunk);
            element->setReadRequest(0);
        }
    }
    if (chunks.empty()) {
        ++idleCount;
        return kOk;
    }
    std::vector<unsigned char> before;
    for (cTreeMapChunk* chunk : chunks) {
        if (stopRequested()) break;
        // The transfer fills the image only; a failed or cut one leaves both image and tree alone.
        // In the poll phase a window may change the element after the last write pass, even while
        // it travels: the load keeps such an edit (it differs from the image as it stood before),
        // so the reply does not overwrite a value on its way to the controller.
        before.assign(chunk->data(), chunk->data() + chunk->length());
        const int r = protocol->readChunk(*chunk);
        if (isStopped(r)) break;
        if (r != kOk) return r;
        {
            cTreeLock lock(*tree);
            if (load == eLoad::keepingEdits)
                chunk->loadKeepingEdits(before.data());
            else
                (void)chunk->load();
        }
        notifyElement(ddRead, chunk->element());
    }
    notify(ddRead, 0);
    return kOk;
}

}  // namespace fulmora
