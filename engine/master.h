// The master section of an ensemble.
#pragma once

#include "engine/params.h"

namespace tul {

class Master {
public:
    Master() { paramHost.setParamHostName("Master::ParamHost"); }
    ParamHost paramHost;
};

} // namespace tul
