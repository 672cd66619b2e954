// The parameter state of the sound an ensemble plays, and the single entry
// point through which engine values are set.
#pragma once

#include "engine/modmatrix.h"
#include "engine/params.h"
#include "engine/performer.h"
#include "engine/time.h"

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

    int voicesPerNote = 1; // 1 + integer part of the unison value

    // Controller state: written by the MIDI entries and the part's block
    // step, read by the product voices at their control updates.
    float controllerTable[128] = {}; // one value 0 to 1 per controller number
    float channelPressure = 0.0f;
    float pressurePerNote[128] = {};
    float lastPerNotePressure = 0.0f;
    float smoothedPitchBend = 0.0f; // current value of the block step's pitch-bend ramp
    float smoothedModWheel = 0.0f;  // current value of the block step's modulation-wheel ramp

    float values[kNumParams];
    bool chunkSet[kNumParams] = {};
    unsigned char chunks[kNumParams][kChunkSize] = {};

    // source only goes into the parameter trace; the flag and the last int
    // have no effect.
    void setParam(int pid, float value, int source = 4, bool = false, int = 0);
    void setParamChunk(int pid, const unsigned char* data, int = 0, bool = false);
    float getParam(int pid);
    Voice* getNewestActiveVoice();

    // Clears the value store to "not set" (-1.0) and the chunk-set flags.
    void resetValues();

private:
    ParamHost* voiceParamHostFor(int pid);
};

} // namespace tul
