#include "ui/pages/AmpEnvPane.h"

AmpEnvPane::AmpEnvPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void AmpEnvPane::paint(juce::Graphics& g) { paintPageBackground(g); }
