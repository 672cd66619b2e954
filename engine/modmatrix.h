// The modulation matrix of an ensemble: 40 slots that add or multiply
// source values into 198 destinations once per block.
#pragma once

#include "engine/params.h"
#include "engine/random.h"

namespace tul {

struct onset_data_t;

class ModMatrix {
public:
    static constexpr int kSources = 50;
    static constexpr int kDestinations = 198;
    static constexpr int kSlots = 40;
    static constexpr int kFirstSlotPid = 227; // slot i: pids 227 + 6i to 232 + 6i

    // Destinations the master reads.
    static constexpr int kLayerVolume = 143;
    static constexpr int kLayerPan = 144;
    static constexpr int kLaneLevel1 = 192; // 192 to 194

    struct Source {
        const float* value = nullptr;
        bool unipolar = false;
    };
    struct Destination {
        float value = 0.0f;
        float base = 0.0f;
        bool offsetByOne = false;    // add 1 for unipolar sources
        bool squaredAmount = false;  // the amount's curve is |a| x a
        bool multiplicative = false; // multiply the value instead of adding
        int stamp = 0;               // block in which value was last reset
    };
    struct Slot {
        int source = 0;
        int control = 0;
        int destination = 0;
        float sourceValue = 0.0f; // the three bound parameter values
        float controlValue = 0.0f;
        float destinationValue = 0.0f;
        float amount = 0.0f; // 0 to 1, 0.5 = none
        float controlAmount = 0.0f;
        float enable = 0.0f;
    };

    // Draws the two random values.
    ModMatrix();
    virtual ~ModMatrix() = default;
    ModMatrix(const ModMatrix&) = delete;
    ModMatrix& operator=(const ModMatrix&) = delete;

    // Per note: redraws the random values and resets every destination to
    // its base. The argument is not used.
    virtual void onset(onset_data_t*);

    // Binds each slot's six parameters on the endpoint (set to their
    // descriptor defaults) and keeps their changed flags.
    void bind(ParamHost& host);

    // Takes the integer parts of the changed source, control and destination
    // parameters; when a destination changed, every destination returns to
    // its base.
    void updateSlots();

    // Starts the next block: destinations are reset lazily when a slot first
    // reaches them in a block.
    void advanceBlockStamp();

    // One block of the 40 slots, in order.
    void calc();

    void resetDestinations();
    float destinationValue(int d) const { return destinations[d].value; }

    float zero = 0.0f;
    float one = 1.0f;
    float randomUnipolar = 0.0f;             // 0 to 1
    float randomBipolar = 0.0f;              // -1 to 1
    Source sources[kSources];                // entry 0 is "none"
    Destination destinations[kDestinations]; // record 0 is "none"
    Slot slots[kSlots];
    int blockStamp = 0;

private:
    void drawRandom();
    SmallRandom random_{0x2545f491u}; // see engine/random.h

    // Endpoint slots of each matrix slot's source, control and destination,
    // the endpoint, and whether it raised a flag since they were last read.
    ParamHost::Slot* params_[kSlots][3] = {};
    const ParamHost* host_ = nullptr;
    ParamFlagWatch flagWatch_;
};

} // namespace tul
