#include "ui/editor/RandomizerPane.h"

RandomizerPane::RandomizerPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 14 * cellWidth - 3 * gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void RandomizerPane::paint(juce::Graphics& g) { paintPageBackground(g); }
