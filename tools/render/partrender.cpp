/*
 * Renders one part of a private DSPKernel offline. The constructor wires and prepares the kernel.
 * loadSoundSet optionally replaces its sound data, pushRecords delivers every parameter record,
 * and setEngineParam can then change single values of the part's timbre. Notes go to the part's
 * ensemble stamped with the kernel's sampleTime. render either pulls frames straight from the
 * engine or, when the output rate differs from kEngineRate, lets host_ request engine frames
 * through source. Every pull advances sampleTime by the frames taken, so notes given between
 * render calls start at the next engine block.
 */
#include "tools/render/partrender.h"

#include "engine/file.h"
#include "engine/timbre.h"
#include "synth/DSPParams.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <filesystem>
#include <system_error>

namespace sv1render {

PartRender::PartRender(int part) : kernel_(std::make_unique<DSPKernel>()), part_(part) {
    // A processor's construction has made the data folder (its user preset
    // folder lies inside) before the first preparation makes "config" there.
    char dataFolder[CosFileManager::kPathSize];
    // The folder is made only when its path is found; a failure to create it lands in ec and is
    // not reported.
    if (CosFileManager::GetDataFolder(dataFolder)) {
        std::error_code ec;
        std::filesystem::create_directories(dataFolder, ec);
    }
    kernel_->wireParts();
    kernel_->prepare();
    // Multi mode is on exactly for the instrument parts 1 to 8, so part 0 renders in single mode.
    kernel_->multiMode = part_ > 0;
}

void PartRender::loadSoundSet(const std::uint8_t* bytes, std::size_t size) {
    tul::SynthData& d = kernel_->synthData;
    tul::SysexLoader loader(&d);
    // User data is cleared before the stream is read, so nothing from an earlier set outlives this
    // load. The user wavetables are then built from what the stream carried.
    d.wavetable.clearUserData();
    loader.processStream(bytes, size);
    d.wavetable.generateAllUserWavetables(false);
    d.multiCount = loader.multiCount();
    d.loadedFactoryBank = -1;
}

void PartRender::pushRecords(const std::uint8_t* programImage) {
    float values[DSPParams::kNumInfos];
    // Every record starts at its default. A program image overrides only the sound records whose
    // hwNumber lies inside the image; the rest keep their defaults.
    for (int r = 0; r < DSPParams::kNumInfos; ++r)
        values[r] = DSPParams::Infos[r].defaultValue;
    if (programImage != nullptr) {
        for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r) {
            const int h = DSPParams::Infos[r].hwNumber;
            if (h >= 0 && h < tul::kProgramBytes)
                values[r] = DSPParams::ConvertFromHW(r, programImage[h]);
        }
    }
    DSPKernel& k = *kernel_;
    k.updateParams(values + DSPParams::kFirstSound, nullptr, 0.0f, true, DSPKernel::kGroupSound, part_);
    // The instrument group is pushed only for instrument parts; part 0 skips it.
    if (part_ > 0)
        k.updateParams(values + DSPParams::kFirstInstrument, nullptr, 0.0f, true, DSPKernel::kGroupInstrument, part_);
    k.updateParams(values + DSPParams::kFirstMulti, nullptr, 0.0f, true, DSPKernel::kGroupMulti, part_);
    k.updateParams(values + DSPParams::kFirstGlobal, nullptr, 0.0f, true, DSPKernel::kGroupGlobal, part_);
    k.updateParams(values + DSPParams::kFirstPlugin, nullptr, 0.0f, true, DSPKernel::kGroupPlugin, part_);
}

void PartRender::setEngineParam(int pid, float value) { part().ensemble.timbres[0].setParam(pid, value, 4); }

void PartRender::noteOn(int note, int velocity) {
    part().ensemble.noteOn(0, note, static_cast<float>(velocity) / 127.0f, kernel_->sampleTime, 0, 0);
}

void PartRender::noteOff(int note) { part().ensemble.noteOff(0, note, 0.0f, kernel_->sampleTime, 0, 0); }

void PartRender::setOutputRate(int rate) {
    rate_ = rate;
    // host_ is prepared only for a rate other than the engine's; at kEngineRate, render goes
    // straight to pull.
    if (rate_ != kEngineRate)
        host_.prepare(rate_, &PartRender::source, this);
}

void PartRender::render(float* left, float* right, int n) {
    if (rate_ != kEngineRate)
        host_.process(left, right, n);
    else
        pull(left, right, n);
}

void PartRender::source(float* left, float* right, int frames, void* self) {
    static_cast<PartRender*>(self)->pull(left, right, frames);
}

void PartRender::pull(float* left, float* right, int n) {
    // BlockPull cuts engine output into kernel blocks of process16 and carries unused samples over
    // to the next call.
    blocks_.pull(left, right, n, [this](float* l, float* r) { part().process16(l, r, 120.0f, false, 0.0); });
    kernel_->sampleTime += static_cast<std::uint64_t>(n);
}

} // namespace sv1render
