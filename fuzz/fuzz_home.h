// What every fuzz target shares: a scratch HOME of the run's own (the
// processor makes its data folder, presets and settings below HOME), removed
// when the process ends, and the framework set up once.
#pragma once

#include "plugin/PluginProcessor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace sv1fuzz {

inline char scratchHome[] = "/tmp/sv1-fuzz-home-XXXXXX";

inline void removeScratchHome() { std::system((std::string("rm -rf '") + scratchHome + "'").c_str()); }

// The framework, started once and never shut down at exit (its shutdown
// would run after its static lists are gone); the replay shuts it down
// before it returns (shutDown below).
inline juce::ScopedJuceInitialiser_GUI*& framework() {
    static juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    return juce;
}

inline PluginProcessor*& processorSlot() {
    static PluginProcessor* p = nullptr;
    return p;
}

// Points HOME at a fresh scratch folder and starts the framework; call once,
// from LLVMFuzzerInitialize.
inline void startInScratchHome() {
    juce::ScopedJuceInitialiser_GUI*& juce = framework();
    if (juce != nullptr)
        return;
    if (mkdtemp(scratchHome) != nullptr) {
        setenv("HOME", scratchHome, 1);
        std::atexit(removeScratchHome);
    }
    juce = new juce::ScopedJuceInitialiser_GUI();
}

inline juce::File home() { return juce::File(juce::String(scratchHome)); }

// A processor that lives as long as the process (or until shutDown).
inline PluginProcessor& processor() {
    PluginProcessor*& p = processorSlot();
    if (p == nullptr)
        p = new PluginProcessor();
    return *p;
}

// The file SV1_FUZZ_WRITE_SEED names (taken from the working folder), to
// which a target writes a seed for its corpus at start-up; none when unset.
inline juce::File seedFile() {
    const char* name = std::getenv("SV1_FUZZ_WRITE_SEED");
    return name != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(name))
                           : juce::File();
}

// The bytes as a file below the scratch HOME.
inline juce::File writeScratchFile(const juce::String& name, const std::uint8_t* data, std::size_t size) {
    const juce::File f = home().getChildFile(name);
    f.replaceWithData(data, size);
    return f;
}

} // namespace sv1fuzz

// Called by the replay (replay_main.cpp) once every input has run: the
// processor goes, then the framework, so that a leak check sees neither.
extern "C" void sv1FuzzShutDown() {
    delete sv1fuzz::processorSlot();
    sv1fuzz::processorSlot() = nullptr;
    delete sv1fuzz::framework();
    sv1fuzz::framework() = nullptr;
}
