// The engine of one part: timbre, master section and eight voices.
#pragma once

#include "engine/master.h"
#include "engine/params.h"
#include "engine/timbre.h"
#include "engine/tuning.h"
#include "engine/voice.h"

namespace tul {

class SynthTimbre;
class SynthVoice;

constexpr int kNumVoices = 8;

class Ensemble : public ParamHost {
public:
    Ensemble();

    Timbre timbres[1];
    Master master;
    Voice voices[kNumVoices];
    Tuning tuning;
    int numVoices = kNumVoices;

    // Binds the product half: the timbre to productTimbre, and voice n to
    // productVoices[n] (8 product voices laid out one after the other), in
    // both directions. Part of the ensemble's initialisation.
    void bindProductVoices(SynthTimbre* productTimbre, SynthVoice* productVoices);
};

} // namespace tul
