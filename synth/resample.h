// Stream resampler: converts the engine's 250,000 Hz stereo stream to the host
// rate in pull mode, by band-limited interpolation with a Kaiser-windowed sinc
// kernel taken from a precomputed table.
#pragma once

#include "synth/statevarrun.h"

#include <cstdint>

namespace dsp {

// The sinc table: 131,072 phases of 21 taps, a low-pass at 0.7 of the engine's
// Nyquist frequency. The header is constant; the 11 MB of rows are built on
// first use, once per process.
class StreamResampleSinc {
public:
    static constexpr int kTaps = 21;
    static constexpr int kLog2Phases = 17;
    static constexpr int kPhases = 1 << kLog2Phases;

    const std::int32_t taps = kTaps;
    const std::int32_t log2Phases = kLog2Phases;
    const std::int32_t phases = kPhases;

    // kPhases rows of kTaps floats. The first call builds them (thread-safe;
    // on up to four threads, a few milliseconds); call it before audio runs.
    const float* rows() const;
};

extern const StreamResampleSinc sStreamResampleSinc;

// Computes the table rows into `rows` (kPhases x kTaps floats). rows() uses
// it once; exposed so that its cost can be measured.
void buildStreamResampleSincRows(float* rows);

} // namespace dsp

// Pull callback: writes `frames` engine-rate stereo frames into left and right.
using StreamResampleCallback = void (*)(float* left, float* right, int frames, void* user);

class StreamResample {
public:
    static constexpr int inBufferMaxFrames = 16384;

    // Preparation for a host rate: empty history (half a kernel of zeros in
    // front of the stream), position 0, ratio = host rate / 250,000. Builds
    // the sinc table if this is the first use in the process.
    void setup(double hostSampleRate, StreamResampleCallback callback, void* user);

    // Writes n host-rate frames, pulling exactly the engine frames still
    // lacking through the callback. Inconsistencies are counted and logged
    // (never printed: this runs on the audio thread); the request then writes
    // silence and leaves the position where it was.
    void resample(float* outLeft, float* outRight, int n);

    // When every engine frame a request could read is zero (either sign),
    // each of its convolutions is a sum of zeros from +0, so +0: the request
    // then writes +0 without reading the table. Position, history and
    // bookkeeping move exactly as with the convolution. Off, every request
    // convolves (for comparing the two).
    void setSkipSilence(bool on) { skipSilence_ = on; }
    // Host frames written by that shortcut since construction.
    long long skippedFrames() const { return skipped_; }

    float ratio() const { return ratio_; }
    double position() const { return position_; }
    std::int64_t bufferStart() const { return bufferStart_; }
    int inBufferFramesFilled() const { return inBufferFramesFilled_; }
    int failureCount() const { return failures_; }

protected:
    // Plain state; derived test probes may reach it.
    double position_ = 0.0;
    int halfLength_ = 0;
    float inLeft_[inBufferMaxFrames] = {};
    float inRight_[inBufferMaxFrames] = {};
    int inBufferFramesFilled_ = 0;
    std::int64_t bufferStart_ = 0;
    StreamResampleCallback callback_ = nullptr;
    void* user_ = nullptr;
    float ratio_ = 0.0f;
    const float* sinc_ = nullptr;
    int failures_ = 0;
    bool skipSilence_ = true;
    long long skipped_ = 0;

private:
    void fail(const char* message, float* outLeft, float* outRight, int n);
    void convolveFour(const float* const* rows, const int* starts, float* outLeft, float* outRight) const;
};

namespace dsp {

// Engine-rate frames to host-rate frames exactly as the processor runs them:
// the source is pulled by the resampler and, when the host runs below
// 250,000 Hz, each delivered engine frame passes the anti-alias filter once.
class HostRateOutput {
public:
    // The audio callback pulls at most this many host frames per request.
    static constexpr int kMaxSliceFrames = 8;

    // Set-up as the processor's preparation does it: the resampler for the
    // host rate, then the anti-alias filter from the resampler's ratio.
    // Filter states are kept.
    void prepare(double hostSampleRate, StreamResampleCallback source, void* user);

    // Writes n host-rate frames, in requests of at most kMaxSliceFrames.
    void process(float* left, float* right, int n);

    // The silence shortcuts of the resampler and the anti-alias filter, on
    // by default; off, both run their full arithmetic on every frame.
    void setSkipSilence(bool on) {
        resampler_.setSkipSilence(on);
        antiAlias_.setSkipSilence(on);
    }

    const StreamResample& resampler() const { return resampler_; }
    const StateVar_12_24_StereoFilter& antiAlias() const { return antiAlias_; }

    // While the source fills a request that the anti-alias filter runs on,
    // the request's frames as they become final (the source offers them and
    // may step the filter on them itself); otherwise null. Off, the source
    // is given none and the filter runs once the request is filled: the
    // same floats (for comparing the two).
    StereoFilterFeed* feed() { return feeding_ ? &feed_ : nullptr; }
    void setFeedSource(bool on) { feedSource_ = on; }

private:
    static void pull(float* left, float* right, int frames, void* self);

    StreamResample resampler_;
    StateVar_12_24_StereoFilter antiAlias_;
    StereoFilterFeed feed_;
    bool feeding_ = false;
    bool feedSource_ = true;
    StreamResampleCallback source_ = nullptr;
    void* user_ = nullptr;
};

} // namespace dsp
