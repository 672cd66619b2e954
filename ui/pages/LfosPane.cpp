#include "ui/pages/LfosPane.h"

LfosPane::LfosPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void LfosPane::paint(juce::Graphics& g) { paintPageBackground(g); }
