// Process-wide helpers of the DSP primitives.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dsp {

// printf-style print of a diagnostic to standard output. Not for the audio
// thread: audio-path code reports through tul::Debug::log instead.
void dsp_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine rate: 44100 until a processor is first prepared, then 250,000.
// Atomic because several plug-in instances may prepare on different threads.
extern std::atomic<double> dsp_sample_rate;

constexpr double kEngineRate = 250000.0;

// The bit patterns of samples [0, n) of both channels, or-ed together: 0
// when all are +0; only the sign bit, if any, when all are zeros of either
// sign.
inline std::uint32_t orOfBits(const float* left, const float* right, int n) {
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t l, r;
        std::memcpy(&l, left + i, sizeof l);
        std::memcpy(&r, right + i, sizeof r);
        bits |= l | r;
    }
    return bits;
}

// Whether samples [0, n) of both channels are all zero, of either sign.
// Eight frames at a time: it stops at the first eight that hold sound.
bool allZero(const float* left, const float* right, int n);

// A pitch in semitones as the filters and the scope turn it into a
// frequency: clamped to -100..200 (not-a-number counts as -100), split into
// whole octaves n (one lower for negative pitches, so the fraction f is in
// 0..1) and f. The frequency is octave x 44100 / (q x rate) Hz, where
// octave = 2^(n + 8) and q, about 1380856 x 2^-f, is a polynomial in f.
struct PitchOctave {
    float octave;
    float q;
};

inline PitchOctave pitchOctave(float pitch) {
    const float p = pitch > -100.0f ? (pitch < 200.0f ? pitch : 200.0f) : -100.0f;
    const float o = p / 12.0f;
    int n = static_cast<int>(o);
    if (o < 0.0f)
        n -= 1;
    const float f = o - static_cast<float>(n);
    const float q = (((9443.3505859375f * f - 73532.84375f) * f + 330690.84375f) * f - 957029.375f) * f + 1380856.0f;
    // 2^(n + 8) for n from -9 to 16: a normal float, built from its exponent
    // (as ldexp gives it, without the library call).
    const std::uint32_t bits = static_cast<std::uint32_t>(n + 8 + 127) << 23;
    float octave;
    std::memcpy(&octave, &bits, sizeof octave);
    return {octave, q};
}

} // namespace dsp
