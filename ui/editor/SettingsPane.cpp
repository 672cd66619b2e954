#include "ui/editor/SettingsPane.h"

namespace {

// Three header columns at x 20, 240 and 460, the last 490 wide.
constexpr int kDesignWidth = 460 + 490 + 15;

} // namespace

SettingsPane::SettingsPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = kDesignWidth;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void SettingsPane::paint(juce::Graphics& g) { paintPageBackground(g); }
