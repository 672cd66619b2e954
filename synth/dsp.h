// Process-wide helpers of the DSP primitives.
#pragma once

#include <atomic>

namespace dsp {

// printf-style print of a diagnostic to standard output. Not for the audio
// thread: audio-path code reports through tul::Debug::log instead.
void dsp_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine rate: 44100 until a processor is first prepared, then 250,000.
// Atomic because several plug-in instances may prepare on different threads.
extern std::atomic<double> dsp_sample_rate;

constexpr double kEngineRate = 250000.0;

// Whether samples [0, n) of both channels are all zero, of either sign.
// Tests every sample without branching, so it runs as wide operations.
bool allZero(const float* left, const float* right, int n);

} // namespace dsp
