// A kernel as a new processor has it after construction and preparation:
// parts wired, every ensemble prepared, every parameter record at its
// default pushed to the part under test. block() renders one 16-sample block
// of that part and moves the kernel's sample-time counter on, as the render
// callback does. Heap-allocated: the kernel is large.
#pragma once

#include "engine/file.h"
#include "engine/params.h"
#include "engine/timbre.h"
#include "synth/DSPKernel.h"
#include "synth/DSPParams.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace sv1test {

class KernelRig {
public:
    std::unique_ptr<DSPKernel> kernel;
    int part = 0;
    float tempo = 120.0f;
    bool playing = false;
    double position = 0.0;
    alignas(16) float left[DSPKernel::kBlock] = {};
    alignas(16) float right[DSPKernel::kBlock] = {};

    static constexpr int kFirstOfGroup[5] = {DSPParams::kFirstSound, DSPParams::kFirstInstrument,
                                             DSPParams::kFirstMulti, DSPParams::kFirstGlobal, DSPParams::kFirstPlugin};

    // partUnderTest 1 to 8 switches the kernel into multi mode.
    explicit KernelRig(int partUnderTest = 0) : kernel(std::make_unique<DSPKernel>()), part(partUnderTest) {
        // The data folder a processor's construction makes (the test's HOME).
        char dataFolder[CosFileManager::kPathSize];
        if (CosFileManager::GetDataFolder(dataFolder)) {
            std::error_code ec;
            std::filesystem::create_directories(dataFolder, ec);
        }
        kernel->wireParts();
        kernel->prepare();
        kernel->multiMode = part > 0;
        pushDefaults();
    }

    DSPKernel::Part& p() { return kernel->parts[part]; }
    tul::Ensemble& ens() { return p().ensemble; }
    tul::Timbre& timbre() { return p().ensemble.timbres[0]; }
    tul::Voice& voice(int n) { return p().ensemble.voices[n]; }
    std::uint64_t now() const { return kernel->sampleTime; }

    // Every record at its default, as the first push after construction.
    void pushDefaults() {
        float values[DSPParams::kNumInfos];
        for (int r = 0; r < DSPParams::kNumInfos; ++r)
            values[r] = DSPParams::Infos[r].defaultValue;
        for (int g = DSPKernel::kGroupSound; g <= DSPKernel::kGroupPlugin; ++g)
            kernel->updateParams(values + kFirstOfGroup[g], nullptr, 0.0f, true, g, part);
    }

    void set(int pid, float value) { timbre().setParam(pid, value, 4); }
    void on(int note, int velocity = 100) { ens().noteOn(0, note, velocity / 127.0f, now(), 0, 0); }
    void off(int note) { ens().noteOff(0, note, 0.0f, now(), 0, 0); }

    void block() {
        p().process16(left, right, tempo, playing, position);
        kernel->sampleTime += DSPKernel::kBlock;
    }
    void blocks(int n) {
        for (int i = 0; i < n; ++i)
            block();
    }
};

} // namespace sv1test
