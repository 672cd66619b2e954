// Tempo, sample clock and beat position of a timbre.
#pragma once

#include "engine/params.h"

#include <cstdint>

namespace tul {

class Time {
public:
    float tempoValue = 0.2631579f; // TimeBpm (pid 616), normalised
    float syncValue = 0.0f;        // TimeSync (pid 617)
    ParamHost::Slot* tempoSlot = nullptr;
    ParamHost::Slot* syncSlot = nullptr;
    double tempo = 120.0;          // beats per minute in force
    double previousTempo = 120.0;
    double samplesPerBeat = 125000.0;
    bool synced = false;           // the tempo came from the host in the last update
    std::uint64_t sampleClock = 0; // engine samples since the ensemble's initialisation
    double beatPosition = 0.0;
    double engineRate = 250000.0;
    bool syncStart = false;
};

} // namespace tul
