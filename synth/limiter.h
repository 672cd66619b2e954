// Output protection of a part: the stereo peak limiter and the hard clamps.
//
// Both work in place on blocks of 16 samples per channel, passed as four
// F32vec4 values or as plain float arrays, and run on the audio thread.
#pragma once

#include "synth/f32vec4.h"

#include <atomic>

namespace dsp {

// Stereo peak limiter without look-ahead: one gain decision per group of 4
// samples, shared by both channels, so short peaks pass above the threshold.
class Limiter {
public:
    // Coefficients from the engine rate in force at construction.
    Limiter();

    // Recomputes the three rate-dependent coefficients; a rate that is not a
    // positive finite number leaves them as they are.
    void setRate(double engineRate);

    void calc16Stereo(F32vec4* left, F32vec4* right);
    void calc16Stereo(float* left, float* right);

    float envelope = 0.0f;  // peak follower
    float gain = 1.0f;      // gain of the current group of 4 samples
    float attack = 0.2f;    // envelope coefficient while the peak is at or above it
    float release = 0.002f; // envelope coefficient while the peak is below it
    float threshold = 0.85f;
    float smoothing = 0.01f; // fraction of the way to the target gain per group
};

// Clip statistics shared by both clamps across every part and instance. They
// are never reset; atomics because parts of several instances may clamp on
// different threads at once.
extern std::atomic<int> clip_count;
extern std::atomic<float> clip_min;
extern std::atomic<float> clip_max;

namespace b16 {

// Clamps 16 samples in place to -1..1 (clip_finite) or -100..100
// (clipX_finite). Infinities are clamped; NaN fails both range tests and is
// left as it is. Every clamped sample is counted and the statistics keep the
// most extreme value seen.
void clip_finite(F32vec4* block);
void clip_finite(float* block);
void clipX_finite(F32vec4* block);
void clipX_finite(float* block);

} // namespace b16

} // namespace dsp
