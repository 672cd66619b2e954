#include "ui/pages/MultiPane.h"

MultiPane::MultiPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 14 * cellWidth + knobWidth + 35;
    designHeight = static_cast<int>(static_cast<float>(headerHeight + 20 + 10) + static_cast<float>(cellHeight) * 4.5f);
}

void MultiPane::paint(juce::Graphics& g) { paintPageBackground(g); }

void MultiPane::deselectSettingsLEDs() {}
