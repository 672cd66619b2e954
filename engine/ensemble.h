// The engine of one part: timbre, master section and eight voices.
#pragma once

#include "engine/master.h"
#include "engine/params.h"
#include "engine/timbre.h"
#include "engine/voice.h"

namespace tul {

constexpr int kNumVoices = 8;

class Ensemble : public ParamHost {
public:
    Ensemble();

    Timbre timbres[1];
    Master master;
    Voice voices[kNumVoices];
    int numVoices = kNumVoices;
};

} // namespace tul
