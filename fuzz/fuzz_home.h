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

// Points HOME at a fresh scratch folder and starts the framework; call once,
// from LLVMFuzzerInitialize. The framework is never shut down: its own
// shutdown at exit would run after its static lists are gone.
inline void startInScratchHome() {
    static juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    if (juce != nullptr)
        return;
    if (mkdtemp(scratchHome) != nullptr) {
        setenv("HOME", scratchHome, 1);
        std::atexit(removeScratchHome);
    }
    juce = new juce::ScopedJuceInitialiser_GUI();
}

inline juce::File home() { return juce::File(juce::String(scratchHome)); }

// A processor that lives as long as the process.
inline PluginProcessor& processor() {
    static PluginProcessor* p = new PluginProcessor();
    return *p;
}

// The bytes as a file below the scratch HOME.
inline juce::File writeScratchFile(const juce::String& name, const std::uint8_t* data, std::size_t size) {
    const juce::File f = home().getChildFile(name);
    f.replaceWithData(data, size);
    return f;
}

} // namespace sv1fuzz
