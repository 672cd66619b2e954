// libFuzzer target: arbitrary bytes read as a controller-map file.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a full map (every key) to FILE at start-up.
#include "fuzz/fuzz_home.h"

#include "plugin/ControllerMap.h"
#include "plugin/ControllerMapFile.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor(); // made here, not inside the first input's time limit
    if (const juce::File seed = sv1fuzz::seedFile(); seed != juce::File()) {
        std::vector<ccmapfile::Mapping> all;
        for (int c = 0; c < ControllerMap::kNumControllers; ++c)
            for (int s = 0; s < ControllerMap::kNumSlots; ++s)
                all.push_back({c, s, "FilterFreq"});
        ccmapfile::document(all)->writeTo(seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PluginProcessor& p = sv1fuzz::processor();
    std::vector<ccmapfile::Mapping> out;
    ccmapfile::readText(
        data, size, [&](const juce::String& id) { return p.parameters.getParameter(id) != nullptr; }, out);
    return 0;
}
