// One part of a fresh kernel rendered outside the plug-in, the way the
// processor renders it: the kernel wired and prepared as a new processor's
// construction and preparation leave it, every parameter record pushed at its
// default (as the first push delivers them) with a program's sound records
// where one is given, notes time-stamped with the kernel's sample-time
// counter, 16-sample blocks with the samples not yet asked for carried over,
// and, at a host rate below the engine's, the anti-alias filter and the
// resampler of the processor's output path.
//
// Used by sv1tool render, the factory level report and the tests. One thread
// per instance; the engine's process-wide generators (jitter, start
// positions) are shared by all instances.
#pragma once

#include "synth/DSPKernel.h"
#include "synth/blockpull.h"
#include "synth/resample.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sv1render {

constexpr int kEngineRate = 250000;

class PartRender {
public:
    // part 0 is the single part; 1 to 8 are instrument parts (multi mode).
    explicit PartRender(int part = 0);

    DSPKernel& kernel() { return *kernel_; }
    DSPKernel::Part& part() { return kernel_->parts[part_]; }

    // Reads a whole sound set (a factory set's sysex bytes) into the live
    // sound data as a factory load does: its user waves, tables, tunings,
    // programs and multis replace those held.
    void loadSoundSet(const std::uint8_t* bytes, std::size_t size);

    // Pushes every record to the part: the sound records from the program
    // image (180 bytes, converted as a preset load converts them) or, with
    // null, at their defaults; every other record at its default.
    void pushRecords(const std::uint8_t* programImage);

    // An engine parameter of the part's timbre, after the push.
    void setEngineParam(int pid, float value);

    void noteOn(int note, int velocity);
    void noteOff(int note);

    // Output at the engine rate (kEngineRate, the default) or through the
    // processor's host-rate path at rate.
    void setOutputRate(int rate);
    int outputRate() const { return rate_; }

    // n frames at the output rate; notes given between calls start at the
    // next engine block.
    void render(float* left, float* right, int n);

private:
    static void source(float* left, float* right, int frames, void* self);
    void pull(float* left, float* right, int n);

    std::unique_ptr<DSPKernel> kernel_;
    int part_ = 0;
    int rate_ = kEngineRate;
    dsp::HostRateOutput host_;
    dsp::BlockPull<DSPKernel::kBlock> blocks_;
};

} // namespace sv1render
