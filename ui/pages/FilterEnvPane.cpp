#include "ui/pages/FilterEnvPane.h"

FilterEnvPane::FilterEnvPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void FilterEnvPane::paint(juce::Graphics& g) { paintPageBackground(g); }
