#include "ui/editors/WaveEnvPane.h"

WaveEnvPane::WaveEnvPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void WaveEnvPane::paint(juce::Graphics& g) { paintPageBackground(g); }
