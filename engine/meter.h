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

    const float* input = nullptr; // 16 samples, set by the owner before each scan
    float hold = 0.0f;
    float level = 0.0f;
    std::atomic<float> peak{0.0f}; // largest magnitude since the last read
    float display = 0.0f;
    float decay = 0.3f;
};

} // namespace tul
