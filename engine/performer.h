// The performer of a timbre: key map, note generators and their tracks.
#pragma once

#include "engine/params.h"

namespace tul {

class Performer {
public:
    Performer() { paramHost.setParamHostName("Performer::ParamHost"); }
    ParamHost paramHost;
};

} // namespace tul
