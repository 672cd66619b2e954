// The LFO of a voice (and of a part's shared LFOs): a 16-bit phase shaped by
// the symmetry, five shapes, stepped once per control update.
#pragma once

#include <cstdint>

namespace dsp {

enum LfoShape {
    kLfoSine = 0,
    kLfoTriangle = 1,
    kLfoPulse = 2,
    kLfoRandom = 3,
    kLfoSampleHold = 4,
};

class SV1Lfo {
public:
    std::int16_t output = 0;
    std::uint16_t phase = 0;
    std::int16_t previousShapedPhase = 0;
    std::uint8_t restart = 0; // set at a note start: no advance, S&H draws
    float rate = 0.0f;        // 0 to 1 (free); a clocked rate may exceed 1
    float humanize = 0.0f;    // 0 to 7
    float symmetry = 0.5f;    // 0 to 1: where the half-cycle point lies in the phase range
    std::int32_t shape = kLfoSine;

    // Advances the phase by steps rate units and computes the output. A rate
    // that is not finite (a clocked rate with no ticks) advances nothing.
    void calc(int steps, unsigned char humanizeByte, unsigned char randomByte);

    // Rate of a tempo-clocked LFO: one cycle lasts the ratio's beats.
    // samples: engine samples since the previous update; ticks: LFO clock
    // ticks in that time; ratioIndex: 0 to 11 into tul::Synth::SyncRatios.
    // No ticks, or the zero ratio, give rate 0 (no advance) by explicit
    // check rather than a division by zero.
    static float clockedRate(std::uint64_t samples, double tempo, int ticks, int ratioIndex,
                             double engineRate = 250000.0);
};

} // namespace dsp
