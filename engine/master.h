// The master section of a timbre: it takes the sum of the timbre's voices
// and delivers the timbre's stereo output through five effect slots, up to
// three lanes with level and pan, layer volume, pan and gain, a dry/wet
// balance, fades and two limiters.
//
// No effect algorithm exists in this system: every slot stays empty and
// passes its signal through unchanged (so the slots carry no parameter
// blocks for an algorithm either).
#pragma once

#include "engine/params.h"
#include "synth/limiter.h"

#include <cstdint>

namespace tul {

class Master;
class MasterAlgo; // an effect algorithm; none exist
class ModMatrix;
class Timbre;

constexpr int kMasterFxSlots = 5;

struct MasterFX {
    float type = 0.0f;   // FX1Type ... FX5Type
    float bypass = 0.0f; // FX1Bypass ... FX5Bypass
    bool* typeChanged = nullptr;
    int currentType = 0; // 0 = "Off"
    Master* master = nullptr;
    MasterAlgo* algo = nullptr;
};

// A value that glides to its bound parameter over a fixed number of blocks.
struct MasterRamp {
    float current = 0.0f;
    float target = 0.0f; // the bound parameter value
    float step = 0.0f;
    int remaining = 0;
    int length = 75; // blocks
    bool* changed = nullptr;

    void start() {
        remaining = length;
        step = (target - current) / static_cast<float>(length);
    }
    void advance() {
        if (remaining > 0) {
            current += step;
            if (--remaining == 0)
                current = target;
        }
    }
};

class Master {
public:
    static constexpr int kFxTypePid = 493; // slot n: type 493 + 2n, bypass 494 + 2n
    static constexpr int kLayerVolumePid = 482;
    static constexpr int kLayerPanPid = 483;
    static constexpr int kLayerGainPid = 484;
    static constexpr int kRoutingPid = 485;
    static constexpr int kDryWetPid = 486;
    static constexpr int kLaneLevelPid = 487; // lane l: level 487 + 2l, pan 488 + 2l

    Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // The timbre whose voices it sums and the matrix whose destinations
    // modulate it. Without a timbre (or with an inactive one) it outputs
    // silence; without a matrix there is no modulation.
    void attach(Timbre* owner, ModMatrix* matrix) {
        timbre = owner;
        modMatrix = matrix;
    }

    // Claims effect algorithm 1 to 9 for slot: any other slot whose type
    // parameter holds the same algorithm is set back to "Off".
    void requestAlgo(int algorithm, MasterFX* slot);

    // One block: the summed input (and voice count) set by the caller
    // becomes the output. The caller clears the summed input afterwards.
    void process16();

    ParamHost paramHost;
    MasterFX fx[kMasterFxSlots];
    MasterRamp layerVolume;
    MasterRamp layerPan;
    MasterRamp laneLevel[3];
    MasterRamp lanePan[3];
    MasterRamp dryWet;
    float layerGain = 0.0f; // -1 to 1: -24 dB to +24 dB
    float linearGain = 1.0f;
    bool* layerGainChanged = nullptr;
    float routing = 0.0f;
    dsp::Limiter inputLimiter;
    dsp::Limiter outputLimiter;
    bool limiterOn = true; // each ensemble initialisation turns it off
    alignas(16) float inputLeft[16] = {};
    alignas(16) float inputRight[16] = {};
    alignas(16) float outputLeft[16] = {};
    alignas(16) float outputRight[16] = {};
    int voiceCount = 0;
    int previousVoiceCount = 0;
    std::int64_t sampleCounter = 0;
    Timbre* timbre = nullptr;
    ModMatrix* modMatrix = nullptr;
    bool fadeOut = false;
    bool fadeIn = false;
    float fade = 1.0f;
    float fadeStep = 0.0f;

private:
    float modulation(int destination) const;

    // Whether the endpoint raised a flag since the block step last read them.
    ParamFlagWatch flagWatch_;
};

} // namespace tul
