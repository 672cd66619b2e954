// libFuzzer target: arbitrary bytes handed to the processor's state reader,
// as a damaged project or a hostile preset file would hand them. One
// processor takes every input in turn, so states also meet each other.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a full saved state to FILE at start-up,
// a seed for the corpus (scripts/fuzz.sh uses it).
#include "fuzz/fuzz_home.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor(); // made here, not inside the first input's time limit
    if (const juce::File seed = sv1fuzz::seedFile(); seed != juce::File()) {
        juce::MemoryBlock state;
        sv1fuzz::processor().getStateInformation(state);
        seed.replaceWithData(state.getData(), state.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= static_cast<std::size_t>(INT_MAX))
        sv1fuzz::processor().setStateInformation(data, static_cast<int>(size));
    return 0;
}
