// What the preset browser cases with and without a window share.
#pragma once

#include "browser_rig.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"

namespace sv1test {
namespace {

// What a browser shows: the bank box's text (with "*" when the entry lists
// multis) and the program box's text.
inline juce::String shown(PresetSelector& b) {
    const int id = b.bankBox.comboBox.getSelectedId();
    const bool multi =
        id >= 1 && id <= static_cast<int>(b.bankItems.size()) && b.bankItems[static_cast<std::size_t>(id - 1)].isMulti;
    return b.bankBox.comboBox.getText() + (multi ? "*" : "") + " / " + b.programBox.comboBox.getText();
}

inline juce::String recorded(PluginProcessor& p, int part) {
    return p.presetManager.bankNames[part] + " / " + p.presetManager.programNames[part];
}

} // namespace
} // namespace sv1test
