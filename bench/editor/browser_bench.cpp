// The preset browser's work on the message thread: listing a user bank of 64
// presets (each file read once to learn whether it holds a multi, then
// answered from the preset manager's cache), and applying a factory multi to
// the eight instruments (the sound set read again for every instrument in
// play).
#include "plugin/PluginProcessor.h"
#include "ui/editor/PresetSelector.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPresets = 64;
constexpr const char* kBank = "Bench";

// A browser of the single part with a user bank of 64 presets, every
// eighth a multi, chosen in its bank box.
struct BrowserWithUserBank {
    BrowserWithUserBank() : processor(std::make_unique<PluginProcessor>()), browser(*processor, 0, true) {
        juce::RangedAudioParameter* multiMode = processor->parameters.getParameter("MultiMode");
        for (int n = 0; n < kPresets; ++n) {
            multiMode->setValueNotifyingHost(n % 8 == 0 ? 1.0f : 0.0f);
            juce::MemoryBlock state;
            processor->getStateInformation(state);
            const juce::File file(processor->presetManager.getUserProgramPath(kBank, "Preset " + juce::String(n)));
            file.getParentDirectory().createDirectory();
            file.replaceWithData(state.getData(), state.getSize());
        }
        browser.rescanBanks();
        juce::ComboBox& box = browser.bankBox.comboBox;
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText(i) == kBank)
                box.setSelectedItemIndex(i, juce::dontSendNotification);
    }
    std::unique_ptr<PluginProcessor> processor;
    PresetSelector browser;
};

void BM_BrowserListsAUserBankFirstTime(benchmark::State& state) {
    BrowserWithUserBank rig;
    for (auto _ : state) {
        rig.processor->presetManager.isMultiCache.clear();
        rig.browser.refreshPrograms();
        benchmark::DoNotOptimize(rig.browser.programItems.size());
    }
    state.counters["entries"] = static_cast<double>(rig.browser.programItems.size());
}
BENCHMARK(BM_BrowserListsAUserBankFirstTime)->Unit(benchmark::kMillisecond);

void BM_BrowserListsAUserBankFromTheCache(benchmark::State& state) {
    BrowserWithUserBank rig;
    rig.browser.refreshPrograms();
    for (auto _ : state) {
        rig.browser.refreshPrograms();
        benchmark::DoNotOptimize(rig.browser.programItems.size());
    }
}
BENCHMARK(BM_BrowserListsAUserBankFromTheCache)->Unit(benchmark::kMillisecond);

// Multi 0 of the first sound set, chosen in the multi list as a user does
// (the change report delivered at once).
void BM_BrowserAppliesAFactoryMulti(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    PresetSelector browser(*processor, 0, true);
    browser.refreshBanks();
    int multiEntry = -1;
    for (std::size_t i = 0; i < browser.bankItems.size() && multiEntry < 0; ++i)
        if (browser.bankItems[i].isMulti)
            multiEntry = static_cast<int>(i);
    browser.bankBox.comboBox.setSelectedItemIndex(multiEntry, juce::dontSendNotification);
    browser.refreshPrograms();
    for (auto _ : state) {
        browser.programBox.comboBox.setSelectedId(0, juce::dontSendNotification);
        browser.programBox.comboBox.setSelectedId(1, juce::dontSendNotification);
        browser.programChosen();
    }
}
BENCHMARK(BM_BrowserAppliesAFactoryMulti)->Unit(benchmark::kMillisecond);

} // namespace
