// What the tool pane cases with and without a window share.
#pragma once

#include "browser_rig.h"
#include "menu_rig.h"
#include "recording.h"
#include "synth/DSPParams.h"

#include <map>
#include <set>

namespace sv1test {
namespace {

using Values = std::map<juce::String, float>;

// Every host parameter's normalised value by id.
inline Values valuesOf(PluginProcessor& p) {
    Values v;
    for (juce::AudioProcessorParameter* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            v[ranged->paramID] = ranged->getValue();
    return v;
}

inline std::set<juce::String> changedIds(const Values& before, const Values& after) {
    std::set<juce::String> ids;
    for (const auto& [id, value] : after)
        if (before.at(id) != value)
            ids.insert(id);
    return ids;
}

// Shows instrument `part` (1 to 8) as the user would: multi mode on and the
// instrument selected, then the editor follows.
inline void showInstrument(ShownEditor& w, int part) {
    setValue(w.p(), 242, static_cast<float>(part - 1) / 7.0f); // SelectedInstrument
    setValue(w.p(), 209, 1.0f);                                // MultiMode
    ASSERT_TRUE(runLoopUntil([&] { return w.e().currentPart == part; }));
}

// The records of the randomizer's groups, in the order the pane mutates them.
const std::vector<int> kGroupRecords[5] = {
    {11, 12, 25, 18, 16, 20, 19, 63, 77, 69, 67, 71, 70},
    {0, 2, 7, 9, 50, 52, 57, 59, 187, 186, 185},
    {132, 133, 143, 142, 137, 135, 139, 138, 141, 140, 21, 73, 127, 181, 183},
    {107, 102, 104, 121, 116, 118},
    {146, 147, 148, 149, 163, 164, 165, 166, 31, 30, 33, 32, 35, 34, 37, 36, 39, 38, 41, 40, 43, 42, 45, 44},
};

} // namespace
} // namespace sv1test
