#pragma once

#include "tree/Ds_root.h"
#include "tree/Ds_variable.h"

namespace fulmora::testing {

// Just enough of the controller's tree for link tests: `config.engine` and `config.rpmSensor`
// declared as the controller lays them out, so their chunk paths are the addresses the controller
// simulator answers (config.engine 1.1.0, config.engine.displacement 1.1.2, config.rpmSensor.coilCount
// 1.2.2 at firmware 1220300). Two engine leaves come and go with the version, which moves the
// paths of the leaves after them.
class cTestEngine : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> cylCount{"cylCount", this};
    cVariable<unsigned short> displacement{"displacement", this};
    cVariable<unsigned char> engineType{"engineType", this};
    cVariable<unsigned char> nozzleDiameter{"nozzleDiameter", this};
    cVariable<unsigned char> pipeDiam{"pipeDiam", this, {1100000, kNoUpperVersion}};
    cVariable<unsigned char> pipeLen{"pipeLen", this, {1100000, 1101400}};
    cVariable<unsigned char> sensorEmulation{"sensorEmulation", this, {1101401, kNoUpperVersion}};
    cVariable<unsigned char> injType{"injType", this};
    cVariable<unsigned> dummy{"dummy", this, {0, 10803}};
    cVariable<unsigned short> pdMax{"pdMax", this, {10900, kNoUpperVersion}};
    cVariable<unsigned short> pgNom{"pgNom", this, {10900, kNoUpperVersion}};
};

class cTestRpmSensor : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> type{"type", this};
    cVariable<unsigned char> coilCount{"coilCount", this};
};

class cTestConfig : public cContainer {
public:
    using cContainer::cContainer;
    cTestEngine engine{"engine", this};
    cTestRpmSensor rpmSensor{"rpmSensor", this};
};

class cTestDevice : public cRoot {
public:
    cTestConfig config{"config", this};
};

}  // namespace fulmora::testing
