// The parameter state of the sound an ensemble plays, and the single entry
// point through which engine values are set.
#pragma once

#include "engine/modmatrix.h"
#include "engine/params.h"
#include "engine/performer.h"
#include "engine/time.h"

#include <cstdint>

namespace tul {

class Ensemble;
class Voice;
class SynthTimbre;

class Timbre {
public:
    Timbre();

    ParamHost paramHost;
    Ensemble* ensemble = nullptr;
    SynthTimbre* synthTimbre = nullptr;
    int index = 0;
    bool active = false;
    int cachedVoice = -1;
    ModMatrix modMatrix;
    // The voice that received the latest onset request; the part's block
    // step reads it while the flag is set and clears the flag.
    Voice* newestOnsetVoice = nullptr;
    bool newestOnset = false;
    Time time;
    Performer performer;
    ParamHost* masterParamHost = nullptr;

    // Per-note pitch-bend range in semitones for range settings 0 to 4.
    static const float PerNotePitchBendFactors[5];

    // Time of the first key-down after all keys were up.
    std::uint64_t firstKeyTime = 0;

    // Own values bound on the timbre's endpoint (defaults 0).
    float unisonValue = 0.0f;         // pid 1405
    int voicesPerNote = 1;            // 1 + integer part of the unison value
    float keyboardOffsetValue = 0.0f; // pid 1404
    int keyboardOffset = 0;
    float pitchBendRangeValue = 0.0f;   // pid 481: per-note pitch-bend range setting
    float perNotePitchBendRange = 0.0f; // semitones
    float layerVoicesValue = 0.0f;      // LayerVoices (1420)
    float splitMinKeyValue = 0.0f;      // LayerSplitMinKey (1421)
    float splitMaxKeyValue = 0.0f;      // LayerSplitMaxKey (1422)
    // The six assignable sources' parameters (pids 588, 589, 596 to 599)
    // and the values the block step publishes from them.
    static const int AssignablePids[6];
    float assignableValues[6] = {};
    float assignableSources[6] = {};

    // Controller state: written by the MIDI entries and the part's block
    // step, read by the product voices at their control updates.
    struct ControllerEvent {
        int controller;
        float value;
    };
    float pitchBend = 0.0f;
    float pitchBendPerNote[128] = {};
    float modWheel = 0.0f;
    float footController = 0.5f;              // controller 4
    ControllerEvent controllerList[128] = {}; // emptied by the block step after reading it
    int controllerCount = 0;
    float controllerTable[128] = {}; // one value 0 to 1 per controller number
    float channelPressure = 0.0f;
    float pressurePerNote[128] = {};
    float lastPerNotePressure = 0.0f;
    bool pressureIsPerNote = false;
    float smoothedPitchBend = 0.0f; // current value of the block step's pitch-bend ramp
    float smoothedModWheel = 0.0f;  // current value of the block step's modulation-wheel ramp
    float smoothedPressure = 0.0f;  // the block step's other controller ramps
    float smoothedFootController = 0.0f;
    float smoothedCC11 = 0.0f;
    float smoothedCC2 = 0.0f;

    // Modulation sources the block step computes at each onset and block.
    float keySource = 0.0f;
    float velocitySource = 0.0f;
    float voiceNumberSource = 0.0f;
    float voiceLoadSource = 0.0f;
    int soundingVoices = 0;

    float values[kNumParams];
    bool chunkSet[kNumParams] = {};
    unsigned char chunks[kNumParams][kChunkSize] = {};

    // source only goes into the parameter trace; the flag and the last int
    // have no effect.
    void setParam(int pid, float value, int source = 4, bool = false, int = 0);
    void setParamChunk(int pid, const unsigned char* data, int = 0, bool = false);
    float getParam(int pid);
    // What getParam answers for a pid (0 to kNumParams - 1) that no endpoint
    // binds: the stored value, or 0 while none is stored.
    float storedValue(int pid) const {
        const float stored = values[pid];
        return !(stored < 0.0f) ? stored : 0.0f;
    }
    // Whether an endpoint getParam asks binds the pid (the ensemble's, the
    // timbre's, the performer's, the master's or a voice's). Endpoints are
    // bound when the ensemble is initialised.
    bool bound(int pid) const;
    Voice* getNewestActiveVoice();

    // Clears the value store to "not set" (-1.0) and the chunk-set flags.
    void resetValues();

private:
    ParamHost* voiceParamHostFor(int pid);
};

} // namespace tul
