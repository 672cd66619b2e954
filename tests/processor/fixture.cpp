#include "fixture.h"

#include "synth/DSPParams.h"

#include <chrono>
#include <thread>

namespace juce {
// The framework's own dispatch step (not in its public headers; the modal
// loop that wraps it is compiled out of the plug-in).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace sv1test {

namespace {

// JUCE's message manager and GUI singletons, alive for the whole run.
class JuceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] ::testing::Environment* const kJuce = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

} // namespace

void runMessageLoop(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void clearRequests(PluginProcessor& p) {
    p.cancelVoicesRequested = false;
    p.forceUpdateRequested = false;
    p.guiRefreshRequested = false;
    p.presetLoading = false;
}

juce::MemoryBlock stateOf(PluginProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void ProcessorTest::SetUp() { removeUserFiles(); }

void setEngineValue(PluginProcessor& p, int record, int part, float value) {
    const DSPParams::Info& info = DSPParams::Infos[record];
    const float normalised = info.numValues >= 2 ? value / static_cast<float>(info.numValues - 1) : value;
    param(p, PluginProcessor::getFullParamName(record, part)).setValueNotifyingHost(normalised);
}

} // namespace sv1test
