// Level meter record: the engine raises the peak from blocks of samples; a
// reader (the editor's timer, on another thread) smooths it into a level and
// clears it.
#pragma once

#include <atomic>

namespace tul {

class VU {
public:
    VU() = default;
    explicit VU(float decayFactor) : decay(decayFactor) {}
    VU(const VU&) = delete;
    VU& operator=(const VU&) = delete;

    // Audio thread: raises the peak from the 16 samples at input (nothing
    // when input is null). NaN samples never raise it.
    void scanInput();

    // Reader: takes the peak (clearing it in the same atomic exchange, so no
    // peak raised meanwhile is lost), smooths the level towards it, keeps the
    // hold and returns the display value 0..1. Only one thread may read.
    float read();

    // The display value of a magnitude: 1 + log10(magnitude) / 4, so that
    // 1.0 (0 dB) shows 1 and 0.0001 (-80 dB) shows 0; 0 for magnitudes at or
    // below 0.000001. Not limited: louder than 0 dB gives more than 1.
    static float displayOf(float magnitude);

    const float* input = nullptr; // 16 samples, set by the owner before each scan
    float hold = 0.0f;
    float level = 0.0f;
    std::atomic<float> peak{0.0f}; // largest magnitude since the last read
    float display = 0.0f;
    float decay = 0.3f;
};

} // namespace tul
