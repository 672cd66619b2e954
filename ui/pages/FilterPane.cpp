#include "ui/pages/FilterPane.h"

FilterPane::FilterPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 4 * cellHeight + 30;
}

void FilterPane::paint(juce::Graphics& g) { paintPageBackground(g); }
