#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace fulmora {

class cDevKL790s;

// The diagnostics window's dealings with the controller that need no widget: which element test
// runs and how its id reaches diagn.tests, the injector enable masks, the injector-capture
// command, reset, terminal mode and the injector time compensation. Each operation takes the
// shared tree's lock itself and releases it with the signal that wakes the device daemon, so it
// must be called without the lock held; UI thread.

// Test ids as the controller knows them; the controller receives the low byte.
constexpr int kNoTest = 255;
constexpr int kTestVcc5 = 1;
constexpr int kTestValve = 2;
constexpr int kTestVcc12 = 3;
constexpr int kTestLambda = 5;
constexpr int kTestConsole = 30;
// Gas injector n (1 to 8) is tested as id kTestGasInjector + n.
constexpr int kTestGasInjector = 10;

// The element test the user chose and the tick that hands it to the controller.
class cDiagElementTests {
public:
    // Selects `id`, or no test when `id` is the running one (choosing it again switches it off)
    // or kNoTest. Answers whether the choice differs from the previous selection: the blink
    // timer runs for a new choice and stops when the running test is chosen again.
    bool select(int id);
    int testId() const { return selected; }

    // The 500 ms tick: with no test, 255 is stored (and marked once) only when diagn.tests holds
    // something else; with a test selected, a different id in the tree gives way to 255 first and
    // the selection follows at the next tick, so the controller stops one test before it starts
    // another; the variable is marked for writing on every such tick, also when it already holds
    // the selection. The tree is released with its signal on every tick.
    void tick(cDevKL790s& device) const;

private:
    int selected = kNoTest;
};

// The injector enable masks the window sends while it is shown. With the engine stopped every
// petrol injector is enabled and no gas injector; with it running on gas every gas injector and
// no petrol one. The gas-injector buttons switch single gas injectors while the engine runs, the
// petrol-injector buttons single petrol injectors at any speed.
class cDiagInjectorControl {
public:
    // What a tick asks of the window.
    struct sTick {
        bool engineStarted = false;   // stopped -> running: the element test is dropped
        bool paintCaptions = false;   // running now or before: the buttons show the masks
    };

    // Takes display.currFuel and display.rpm from the tree; running means above runRpmThreshold.
    void readEngineState(cDevKL790s& device);
    void resetInjectorMasks();
    // Both masks stored with write request 1; on firmware without them they are never sent.
    void writeInjectorMasks(cDevKL790s& device) const;
    // Show and close: the engine state read, the default masks stored and marked.
    void restart(cDevKL790s& device);
    // The 300 ms tick while the window is shown: a change of fuel or of the running state resets
    // the masks; the masks are written on every tick.
    sTick tick(cDevKL790s& device);
    // Flip bit `bit` (0 to 7) of a mask and send both at once.
    void toggleGasInjector(cDevKL790s& device, int bit);
    void togglePetrolInjector(cDevKL790s& device, int bit);

    std::int32_t curFuel = 0;
    std::uint32_t curRpm = 0;
    std::uint32_t runRpmThreshold = 200;
    bool engineRunning = false;
    std::uint32_t gasTestMask = 0;
    std::uint32_t petTestMask = 0;
};

// The capture command from firmware 10804 on: controller.control keeps bit 7 and carries 4 in the
// others, marked for writing even when unchanged. A byte that still waits for its write (another
// window's fuel switch or memo command) is left alone this second, so that command is neither
// wiped nor sent twice; the capture is asked again at the next tick. Answers whether the command
// was stored. The tree is signalled in every case.
bool requestInjectorCapture(cDevKL790s& device);

// Reset (command 1) and terminal mode (command 3): controller.command with write request 1.
void sendControllerCommand(cDevKL790s& device, unsigned char command);

// The compensation selectors offer "10" down to "-10"; item i is the value 10 - i.
constexpr int kCompensationItems = 21;
int compensationOfItem(int item);
// The item showing `value`, or none for a value outside -10 to 10.
std::optional<int> itemOfCompensation(int value);

using tCompensationItems = std::array<std::optional<int>, 8>;
using tCompensationLinks = std::array<bool, 8>;

// A user's change of selector `changed`: when its link box is checked, every linked selector takes
// its item. Answers the items after the spread.
tCompensationItems spreadLinkedItem(tCompensationItems items, const tCompensationLinks& links, int changed);
// The selector a link box copies from when it is clicked: the highest-numbered other checked one.
std::optional<int> linkSource(const tCompensationLinks& links, int clicked);
// Stores every selector's value into config.injector.timeCompensation without a write request
// (the device daemon's change detection sends the array); a selector without an item keeps that
// injector's value in the tree.
void storeTimeCompensation(cDevKL790s& device, const tCompensationItems& items);

}  // namespace fulmora
