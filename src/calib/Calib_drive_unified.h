#pragma once

#include <cstdint>
#include <vector>

#include "calib/Calib_drive.h"
#include "calib/Calib_drive_unified_math.h"
#include "calib/Calib_timer.h"

namespace fulmora {

class cDevKL790s;
class cPetEcu;
struct sSensorTableSet;

// The guided drive calibration: the controller stays in its gas state while the procedure puts
// all cylinders on petrol or all on gas through the cylinder masks. The fitter holds 2500 rpm at
// idle (five petrol points, five gas points: bMax, K and the press-off table), then drives (five
// good petrol points and five good gas points, or one full-load point each without a load
// signal: kB, and the final K).
//
//   start -> 1 petrol, wait for gas state --> 2 hold 2000..3000 rpm 41 ticks --> 3 five idle
//            ^   (idle lists emptied)                                            petrol points
//            |                                                                      |
//            +-- fuel lost in 3 or 5; trims beyond 20 % in 5 <-- 5 five idle <-- 4 gas
//                                                                gas points
//                                 CNG, idle-only, or the fitter declines |   \ continue
//                                                              0 end <---+    v
//            +------------- fuel lost in 7, 9, 11 ------------------> 6 petrol for driving
//            |                                                               |
//            |  load signal: five good petrol points   7 drive petrol points <+
//            |             +-----------------------------|  | no load signal: one point
//            v             v                                v
//           11 drive gas <-- 10 gas <-- 9 one gas check <-- 8 gas
//            | five good gas points: evaluation accepted -> final K, stop -> 0 end
//            +-- not accepted -> 10
//
// A state sets `finished` itself at both ends; the window deletes the procedure on the next tick.
// UI thread only. The tree is locked for each access alone; the petrol ECU's values are read
// under its own lock, never together with the tree's. The continue question is modal: the window
// drops the ticks it delivers, and `idleResultGuard` keeps a tick that gets through from
// writing the idle result again or asking twice.
class cUnifiedDriveCalib : public cDriveCalib {
public:
    using sSnapshot = sGuidedSnapshot;
    using sCDPoint = sGuidedPoint;

    // `phaseNumber` is the capture log's phase counter: 0 at start and stop, one up per point.
    cUnifiedDriveCalib(cDriveForm& form, const sSensorTableSet& sensorTables, int& phaseNumber);

    void start() override;
    void stop() override;
    void tick() override;
    bool fuelStateReached() override;
    float factor() const override { return 1.0f; }

    int currentState() const { return state; }
    bool isIdleOnly() const { return idleOnly; }
    float currentIdleK() const { return idleK; }
    const tInjectorTable& injectorTable() const { return injTable; }
    const sCDPoint& idlePetrolPoint() const { return idlePetPoint; }
    const std::vector<sCDPoint>& goodPetrolPoints() const { return goodPetPoints; }
    const std::vector<sCDPoint>& driveGasPointList() const { return driveGasPoints; }

    // Records the fuel state to wait for and the cylinder set (0 all on petrol, 1 all on gas); the
    // masks are left alone when the controller takes none.
    void setWantedFuel(int fuel, std::uint8_t cylinderSet);
    // Writes both masks, with write request 1 each time, once the wanted fuel state holds.
    void applyCylinderMasks();

    // The chart's moments and the states' sampling, reachable for the tests of the schedule.
    const sSnapshot& takeSnapshot();
    bool isStable();
    bool averagePoint(int stateIfFuelNotReached, sCDPoint& out, unsigned n);
    void redrawChart();
    // Whether the fit was accepted; `kBChange` the change of the kB written.
    bool computeDriveResult(float& kBChange);

private:
    void step();
    void showStatus();
    void showProgress();

    void stepIdlePetrolSwitch();
    void stepIdlePetrolHold();
    void stepIdlePetrolPoints();
    void stepIdleGasSwitch();
    void stepIdleGasPoints();
    void stepDrivePetrolSwitch();
    void stepDrivePetrolPoints();
    void stepSinglePointGasSwitch();
    void stepSinglePointGasCheck();
    void stepDriveGasSwitch();
    void stepDriveGasPoints();
    // The common part of the five switch states; false while the fuel state is missing.
    bool switchCylinders(std::uint8_t cylinderSet);
    void enterState(int next, int settleMs);

    bool checkIdleTrims();
    void computeIdleResult();
    void finishIdleOnly();
    void askToContinue();
    void evaluateDrive();
    void storeK(float k);
    bool hasLoadSignal();
    sGuidedEcuValues readEcu();
    float idlePetrolTime() const { return idlePetPoint.petInjTime; }

    cDevKL790s& device;
    cPetEcu& petEcu;
    const sSensorTableSet& sensorTables;
    int& phaseNumber;

    std::uint8_t petMask = 0;
    std::uint8_t gasMask = 0;
    bool switchingEnabled = false;
    int wantedFuel = 0;
    float tau = 0;
    float idleK = 0;
    float rpmLow = 0;
    float rpmHigh = 0;
    float loadLow = 0;
    float loadHigh = 0;
    sCDPoint idlePetPoint{};
    sCDPoint idleGasPoint{};
    sCDPoint heldDrivePoint{};
    int holdTicks = 0;
    bool idleOnly = false;
    // Idle-only before any point: a continue question would change nothing.
    bool idleOnlyFromStart = false;
    bool drivePromptShown = false;
    int driveRounds = 0;
    float gasPressRel = 0;
    unsigned minGoodPoints = 0;
    float displacement = 0;
    tGuidedRing snapshots{300};
    std::vector<sCDPoint> idlePetPoints;
    std::vector<sCDPoint> idleGasPoints;
    std::vector<sCDPoint> drivePetPoints;
    std::vector<sCDPoint> driveGasPoints;
    std::vector<sCDPoint> goodPetPoints;
    std::vector<sCDPoint> goodGasPoints;
    int settleTime = 0;
    int state = 0;
    unsigned stableCount = 0;
    cCalibTimer settleTimer;
    tInjectorTable injTable{};
};

}  // namespace fulmora
