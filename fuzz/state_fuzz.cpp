// libFuzzer target: arbitrary bytes handed to the processor's state reader,
// as a damaged project or a hostile preset file would hand them. One
// processor takes every input in turn, so states also meet each other.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a full saved state to FILE at start-up,
// a seed for the corpus (scripts/fuzz.sh uses it).
#include "plugin/PluginProcessor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The processor makes its data folder and settings below HOME: a scratch
// folder of the run's own, removed when the process ends.
char scratchHome[] = "/tmp/sv1-fuzz-home-XXXXXX";

void removeScratchHome() { std::system((std::string("rm -rf '") + scratchHome + "'").c_str()); }

struct Instance {
    Instance() {
        if (mkdtemp(scratchHome) != nullptr) {
            setenv("HOME", scratchHome, 1);
            std::atexit(removeScratchHome);
        }
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<PluginProcessor>();
    }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<PluginProcessor> processor;
};

Instance* instance = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    instance = new Instance(); // lives as long as the process
    if (const char* seed = std::getenv("SV1_FUZZ_WRITE_SEED")) {
        juce::MemoryBlock state;
        instance->processor->getStateInformation(state);
        juce::File::getCurrentWorkingDirectory()
            .getChildFile(juce::String::fromUTF8(seed))
            .replaceWithData(state.getData(), state.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= static_cast<std::size_t>(INT_MAX))
        instance->processor->setStateInformation(data, static_cast<int>(size));
    return 0;
}
