#pragma once

#include <cstdint>

#include "tree/Ds_array.h"
#include "tree/Ds_container.h"
#include "tree/Ds_root.h"
#include "tree/Ds_variable.h"

namespace fulmora {

// The controller's parameter schema: one tree for every controller of the family, whose firmware
// version (setVersion) decides which elements exist. For a version the present leaves, depth first in
// declaration order, make the controller's memory image without gaps, and each element's 1-based
// positions among its present siblings make its protocol address. The declaration order, the types and
// the version ranges below are therefore the controller's memory map: reordering a member, widening a
// type or moving a range bound moves every address and offset after it.
//
// Code reaches an element through the members along its dotted name:
//     gDevice->controller.softwareVer.value()   // controller.softwareVer
//     gDevice->calib.autoCalib.k.value()        // calib.autoCalib.k
// Leaves hold the controller's raw integers (uint8 unsigned char, int8 signed char, uint16 unsigned
// short, int16 short, uint32 unsigned int); arrays are row-major. A fresh tree has every leaf present
// (218 leaves, 5091 bytes) until the first setVersion. Locking is cRoot's: the shared tree is touched
// only under its lock, a snapshot (a local cDevKL790s filled by copyFrom) by its own thread only.
//
// Security: controller.passwd and controller.passwdCmp hold the controller's password in the clear and
// travel with every copy; nothing may log or show them.

// ---- config ----

class cEngine : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> cylCount{"cylCount", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> displacement{"displacement", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> engineType{"engineType", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> nozzleDiameter{"nozzleDiameter", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> pipeDiam{"pipeDiam", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> pipeLen{"pipeLen", this, {1100000, 1101400}};
    cVariable<unsigned char> sensorEmulation{"sensorEmulation", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned char> injType{"injType", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> dummy{"dummy", this, {0, 10803}};
    cVariable<unsigned short> pdMax{"pdMax", this, {10900, kNoUpperVersion}};
    cVariable<unsigned short> pgNom{"pgNom", this, {10900, kNoUpperVersion}};
};

class cRpmSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> coilCount{"coilCount", this, {0, kNoUpperVersion}};
};

class cLambdaSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this, {0, kNoUpperVersion}};
};

class cTpsSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> min{"min", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> max{"max", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> connected{"connected", this, {0, kNoUpperVersion}};
};

class cGasLevelSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> min{"min", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> max{"max", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> calibStep{"calibStep", this, {0, kNoUpperVersion}};
    cArray<unsigned char[5], unsigned char> customMap{"customMap", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> rawGasLevel{"rawGasLevel", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned char> liters{"liters", this, {1210000, kNoUpperVersion}};
    cVariable<unsigned char> litersCntr{"litersCntr", this, {1210000, kNoUpperVersion}};
    cVariable<unsigned char> fuelTank{"fuelTank", this, {1210009, kNoUpperVersion}};
};

class cPressSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> sensorType{"sensorType", this, {0, kNoUpperVersion}};
};

class cTempSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> reducerSensorType{"reducerSensorType", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> railSensorType{"railSensorType", this, {0, kNoUpperVersion}};
};

class cInjector : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> rev{"rev", this, {1101332, kNoUpperVersion}};
    cVariable<unsigned short> openingTime{"openingTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> closingTime{"closingTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> securityDelayToPetrol{"securityDelayToPetrol", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> maxCurrentTime{"maxCurrentTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> typeOfAlgorithm{"typeOfAlgorithm", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> sustainCurrentPercentage{"sustainCurrentPercentage", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> sustainCurrentVal{"sustainCurrentVal", this, {0, 11000}};
    cVariable<unsigned char> impedance{"impedance", this, {0, 11000}};
    cVariable<unsigned char> enableMaskOnPet{"enableMaskOnPet", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> enableMaskOnGas{"enableMaskOnGas", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> fuelType{"fuelType", this, {1100000, kNoUpperVersion}};
    // The injector correction curve, each point x1000 (see cFulmora::computeInjCharacteristic).
    cArray<short[41], short> injCharacteristic{"injCharacteristic", this, {1100043, kNoUpperVersion}};
    cArray<signed char[8], signed char> timeCompensation{"timeCompensation", this, {1100000, kNoUpperVersion}};
};

class cConfig : public cContainer {
public:
    using cContainer::cContainer;
    cEngine engine{"engine", this};
    cRpmSensor rpmSensor{"rpmSensor", this};
    cLambdaSensor lambdaSensor{"lambdaSensor", this};
    cTpsSensor tpsSensor{"tpsSensor", this};
    cGasLevelSensor gasLevelSensor{"gasLevelSensor", this};
    cPressSensor pressSensor{"pressSensor", this};
    cTempSensor tempSensor{"tempSensor", this};
    cInjector injector{"injector", this};
};

// ---- calib ----

class cChangeOver : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned short> rpmOn{"rpmOn", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> rpmOff{"rpmOff", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> rpmCutOff{"rpmCutOff", this, {0, kNoUpperVersion}};
    cVariable<signed char> railTempOn{"railTempOn", this, {0, kNoUpperVersion}};
    cVariable<signed char> railTempOff{"railTempOff", this, {0, kNoUpperVersion}};
    cVariable<signed char> reducerTempOn{"reducerTempOn", this, {0, kNoUpperVersion}};
    cVariable<signed char> reducerTempOff{"reducerTempOff", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> pressOff{"pressOff", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> pressOn{"pressOn", this, {0, kNoUpperVersion}};
    cArray<unsigned char[15], unsigned char> pressOffTab{"pressOffTab", this, {1100043, kNoUpperVersion}};
    cVariable<unsigned short> petToGasDelay{"petToGasDelay", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> maxGasInjTime{"maxGasInjTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> typeOfChangeOver{"typeOfChangeOver", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> overlappingTime{"overlappingTime", this, {0, 11000}};
    cVariable<signed char> petToGasOverlapTime{"petToGasOverlapTime", this, {1100000, kNoUpperVersion}};
    cVariable<signed char> gasToPetOverlapTime{"gasToPetOverlapTime", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned short> overlappingPhaseTime{"overlappingPhaseTime", this, {1100100, kNoUpperVersion}};
};

class cAutoCalib : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> step{"step", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> petAvg1{"petAvg1", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> petAvg2{"petAvg2", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> bMax{"bMax", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> lpgAvg2{"lpgAvg2", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> phase{"phase", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> voltageIdleHigh{"voltageIdleHigh", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> gasPressAvg1{"gasPressAvg1", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> gasPressAvg2{"gasPressAvg2", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> tempAvg1{"tempAvg1", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> tempAvg2{"tempAvg2", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> status{"status", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> k{"k", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> kB{"kB", this, {1100000, kNoUpperVersion}};
    cVariable<short> tau{"tau", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> rpmAvg1{"rpmAvg1", this, {0, kNoUpperVersion}};
};

class cAdvanced : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> mode{"mode", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned short> phaseOneCycles{"phaseOneCycles", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned short> phaseTwoCycles{"phaseTwoCycles", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned short> period{"period", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned short> intensity{"intensity", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned short> temperature{"temperature", this, {1101341, kNoUpperVersion}};
    cVariable<unsigned int> counter1{"counter1", this, {1210000, kNoUpperVersion}};
    cVariable<unsigned int> counter2{"counter2", this, {1210000, kNoUpperVersion}};
};

class cCalib : public cContainer {
public:
    using cContainer::cContainer;
    cChangeOver changeOver{"changeOver", this};
    // The five-digit firmware's correction map; userMap and psiMap replace it from 1100000.
    cArray<unsigned short[15][6], unsigned short> coeffs{"coeffs", this, {0, 11000}};
    cArray<unsigned char[15][6], unsigned char> userMap{"userMap", this, {1100000, kNoUpperVersion}};
    cArray<unsigned short[14][11], unsigned short> psiMap{"psiMap", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned short> injOffset{"injOffset", this, {0, kNoUpperVersion}};
    cAutoCalib autoCalib{"autoCalib", this};
    cAdvanced advanced{"advanced", this};
};

// ---- display, diagn, controller ----

class cDisplay : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> currFuel{"currFuel", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> rpm{"rpm", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> gasInjTime{"gasInjTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> rawGasInjTime{"rawGasInjTime", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned short> estGasInjTime{"estGasInjTime", this, {1101337, kNoUpperVersion}};
    cVariable<unsigned short> petInjTime{"petInjTime", this, {0, kNoUpperVersion}};
    cVariable<signed char> railTemp{"railTemp", this, {0, kNoUpperVersion}};
    cVariable<signed char> reducerTemp{"reducerTemp", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> gasPress{"gasPress", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> map{"map", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> lambda{"lambda", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> tps{"tps", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> gasLevel{"gasLevel", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> accuVoltage{"accuVoltage", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> vccVoltage{"vccVoltage", this, {0, kNoUpperVersion}};
    cVariable<signed char> ecuTemp{"ecuTemp", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> autocalibStep{"autocalibStep", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> petInjStatus{"petInjStatus", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> gasInjStatus{"gasInjStatus", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned char> status1{"status1", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned char> status2{"status2", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned short> statusOld{"statusOld", this, {0, 1101335}};
    cVariable<unsigned char> ezPhase{"ezPhase", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> Fstatus1{"Fstatus1", this, {1220300, kNoUpperVersion}};
    cVariable<unsigned char> Fstatus2{"Fstatus2", this, {1220300, kNoUpperVersion}};
};

class cDiagn : public cContainer {
public:
    using cContainer::cContainer;
    cArray<unsigned char[200], unsigned char> obsEvents{"obsEvents", this, {0, 11000}};
    cArray<unsigned char[50], unsigned char> events{"events", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> logEraseRequest{"logEraseRequest", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> tests{"tests", this, {0, kNoUpperVersion}};
};

// The first eighteen children are present at every version, so their addresses never move: the
// identification reads softwareVer at 5.3.0, the login writes passwd at 5.9.0 and the random-password
// fetch triggers randPasswdRequest at 5.11.0 before any layout is known.
class cController : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> id{"id", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> hardwareVer{"hardwareVer", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> softwareVer{"softwareVer", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> protocolVer{"protocolVer", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> bootloaderVer{"bootloaderVer", this, {0, kNoUpperVersion}};
    cArray<unsigned char[22], unsigned char> dateTime{"dateTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> serialNo{"serialNo", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> date{"date", this, {0, kNoUpperVersion}};
    cArray<unsigned char[8], unsigned char> passwd{"passwd", this, {0, kNoUpperVersion}};
    cArray<unsigned char[8], unsigned char> passwdCmp{"passwdCmp", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> randPasswdRequest{"randPasswdRequest", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> ecuStartupCnt{"ecuStartupCnt", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> ecuUptime{"ecuUptime", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> eepromMemSet{"eepromMemSet", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> command{"command", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> control{"control", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> buzzer{"buzzer", this, {0, kNoUpperVersion}};
    cArray<unsigned char[99], unsigned char> about{"about", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> dummy{"dummy", this, {0, 1101331}};
    cVariable<unsigned char> reqDescString{"reqDescString", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned char> currDescString{"currDescString", this, {1101336, kNoUpperVersion}};
    cVariable<unsigned char> descColor{"descColor", this, {1101339, kNoUpperVersion}};
    cArray<unsigned char[20], unsigned char> descString{"descString", this, {1101336, kNoUpperVersion}};
    // Its address moves with the firmware (5.19.0, 5.22.0, 5.23.0): reach it through the chunk map.
    cVariable<unsigned char> sciBaudrate{"sciBaudrate", this, {1101332, kNoUpperVersion}};
    cVariable<unsigned char> canBaudrate{"canBaudrate", this, {1101332, kNoUpperVersion}};
    cVariable<unsigned short> dummy2{"dummy2", this, {1101332, kNoUpperVersion}};
};

// ---- simul, debug, diagn2, passport, algorithm, raw ----

class cSimul : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this, {0, kNoUpperVersion}};
    cVariable<unsigned char> mode1{"mode1", this, {1100036, kNoUpperVersion}};
    cVariable<unsigned char> mode2{"mode2", this, {1100049, kNoUpperVersion}};
    cVariable<unsigned char> mode3{"mode3", this, {1100049, kNoUpperVersion}};
    cVariable<unsigned short> rpm{"rpm", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> gasInjTime{"gasInjTime", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> gasInjTimeEx{"gasInjTimeEx", this, {1100036, kNoUpperVersion}};
    cVariable<unsigned char> dummy{"dummy", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> cycleSet{"cycleSet", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> cycle{"cycle", this, {0, kNoUpperVersion}};
    cVariable<unsigned int> dummy2{"dummy2", this, {0, 11000}};
    cVariable<unsigned short> timer1{"timer1", this, {1100036, kNoUpperVersion}};
    cVariable<unsigned short> timer2{"timer2", this, {1100036, kNoUpperVersion}};
};

class cDebug : public cContainer {
public:
    using cContainer::cContainer;
    cArray<unsigned char[4], unsigned char> rdByte{"rdByte", this, {0, kNoUpperVersion}};
    cArray<unsigned short[4], unsigned short> rdInt{"rdInt", this, {0, kNoUpperVersion}};
    cArray<unsigned int[3], unsigned int> rdLong{"rdLong", this, {0, kNoUpperVersion}};
    cArray<unsigned char[10], unsigned char> wrByte{"wrByte", this, {1101300, kNoUpperVersion}};
    cArray<unsigned short[10], unsigned short> wrInt{"wrInt", this, {1101300, kNoUpperVersion}};
    cVariable<unsigned char> wrBits{"wrBits", this, {1101336, kNoUpperVersion}};
};

// The event recorder: ten pages of 100 records of 3 bytes.
class cEvents : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> mode{"mode", this, {1101346, kNoUpperVersion}};
    cVariable<unsigned char> mask{"mask", this, {1101346, kNoUpperVersion}};
    cVariable<unsigned short> index{"index", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events1{"events1", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events2{"events2", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events3{"events3", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events4{"events4", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events5{"events5", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events6{"events6", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events7{"events7", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events8{"events8", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events9{"events9", this, {1101346, kNoUpperVersion}};
    cArray<unsigned char[100][3], unsigned char> events10{"events10", this, {1101346, kNoUpperVersion}};
};

class cDiagn2 : public cContainer {
public:
    using cContainer::cContainer;
    cArray<unsigned short[8], unsigned short> petInjTime{"petInjTime", this, {1100035, kNoUpperVersion}};
    cArray<unsigned short[8], unsigned short> gasInjTime{"gasInjTime", this, {1100035, kNoUpperVersion}};
    cArray<unsigned short[8][5], unsigned short> injStack{"injStack", this, {10901, kNoUpperVersion}};
    cVariable<unsigned short> cycle{"cycle", this, {10901, kNoUpperVersion}};
    cVariable<unsigned int> dummy{"dummy", this, {10901, 1100900}};
    cVariable<unsigned char> minBatteryVoltage{"minBatteryVoltage", this, {1101000, kNoUpperVersion}};
    cVariable<unsigned char> maxBatteryVoltage{"maxBatteryVoltage", this, {1101000, kNoUpperVersion}};
    cVariable<signed char> minEcuTemp{"minEcuTemp", this, {1101000, kNoUpperVersion}};
    cVariable<signed char> maxEcuTemp{"maxEcuTemp", this, {1101000, kNoUpperVersion}};
    cEvents events{"events", this};
};

class cPassport : public cContainer {
public:
    using cContainer::cContainer;
    cArray<unsigned char[10], unsigned char> make{"make", this, {1100000, kNoUpperVersion}};
    cArray<unsigned char[20], unsigned char> model{"model", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned short> mileage{"mileage", this, {1100000, kNoUpperVersion}};
    cArray<unsigned char[17], unsigned char> vin{"vin", this, {1100000, kNoUpperVersion}};
    cArray<unsigned char[4], unsigned char> initDate{"initDate", this, {1100000, kNoUpperVersion}};
    cArray<unsigned char[4], unsigned char> initGasDate{"initGasDate", this, {1100000, kNoUpperVersion}};
    cArray<unsigned char[20], unsigned char> others{"others", this, {1100000, kNoUpperVersion}};
};

class cAlgorithm : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned short> kGlobal{"kGlobal", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> kPsi{"kPsi", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> kTg{"kTg", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> kPg{"kPg", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> kPrognosis{"kPrognosis", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> k1{"k1", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> k2{"k2", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> k3{"k3", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> k4{"k4", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned int> k5{"k5", this, {1101337, kNoUpperVersion}};
    cVariable<unsigned int> k6{"k6", this, {1101337, kNoUpperVersion}};
    cVariable<unsigned int> k7{"k7", this, {1101337, kNoUpperVersion}};
    cVariable<unsigned int> k8{"k8", this, {1101337, kNoUpperVersion}};
};

class cRaw : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned short> rpm{"rpm", this, {1101401, kNoUpperVersion}};
    cVariable<signed char> railTemp{"railTemp", this, {1101401, kNoUpperVersion}};
    cVariable<signed char> reducerTemp{"reducerTemp", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned char> gasPress{"gasPress", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned char> tps{"tps", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned char> accuVoltage{"accuVoltage", this, {1101401, kNoUpperVersion}};
    cVariable<signed char> ecuTemp{"ecuTemp", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned short> dummy1{"dummy1", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned short> dummy2{"dummy2", this, {1101401, kNoUpperVersion}};
    cArray<unsigned char[8], unsigned char> maxCurrent{"maxCurrent", this, {1101401, kNoUpperVersion}};
};

// The fixed point of calib.autoCalib.k: K in thousandths from firmware 10900 on, in 1024ths on the
// oldest five-digit firmware below it. Every other value keeps its scale across firmware.
int kScale(std::uint32_t softwareVer);

// ---- the root ----

// The positions of the root's children never change: diagn2, passport, algorithm and raw are absent
// only where every later root child is absent too.
class cDevKL790s : public cRoot {
public:
    cDevKL790s();
    ~cDevKL790s() override;

    cConfig config{"config", this};
    cCalib calib{"calib", this};
    cDisplay display{"display", this};
    cDiagn diagn{"diagn", this};
    cController controller{"controller", this};
    cSimul simul{"simul", this};
    cDebug debug{"debug", this};
    cArray<unsigned short[75], unsigned short> drivePetrol{"drivePetrol", this, {0, kNoUpperVersion}};
    cArray<unsigned short[75], unsigned short> driveGas{"driveGas", this, {0, kNoUpperVersion}};
    cArray<unsigned short[75], unsigned short> driveRpm{"driveRpm", this, {0, kNoUpperVersion}};
    cDiagn2 diagn2{"diagn2", this};
    cPassport passport{"passport", this};
    cAlgorithm algorithm{"algorithm", this};
    cRaw raw{"raw", this};

    // Whether the settings are one controller's (or one file's) whole, as the windows show them. A
    // configuration read loads the controller's values over the tree's part by part, and the windows
    // copy them only once it has ended: the device daemon counts each read it begins, under the lock
    // before its first value loads, and notes when it has loaded every part. Until the windows have
    // shown a read that ended whole (the main window marks it in the hold of the copy it refreshes
    // them from) or a settings file loaded with no controller connected has replaced the settings,
    // the tree may mix the parts a read reached with what it held before, and the windows' copies of
    // it (the data-transfer window's passport fields) the controller before. Under the tree's lock;
    // a snapshot does not copy it.
    enum class eSettingsState {
        kShown,         // no read begun, or the last one shown, or a file loaded since
        kReadNotShown,  // the last read ended whole; the windows still show the tree before it
        kCutShort,      // the last read has not ended whole: it runs, or it was cut short
    };
    void beginConfigurationRead() { ++readsBegun; }
    void endConfigurationRead() { readsWhole = readsBegun; }
    // True, and the settings marked as shown, when the last read begun has ended whole; however
    // late the windows take it, but never once a newer read has begun.
    bool markReadShown()
    {
        if (readsWhole != readsBegun) return false;
        readsShown = readsBegun;
        return true;
    }
    // A settings file's values replace what any read left.
    void markSettingsReplaced() { readsShown = readsBegun; }
    eSettingsState settingsState() const
    {
        if (readsShown == readsBegun) return eSettingsState::kShown;
        return readsWhole == readsBegun ? eSettingsState::kReadNotShown : eSettingsState::kCutShort;
    }

private:
    unsigned readsBegun = 0;
    unsigned readsWhole = 0;
    unsigned readsShown = 0;
};

}  // namespace fulmora
