#include "ui/pages/OscPane.h"

OscPane::OscPane(PluginProcessor& processor, int part, int oscillatorNumber)
    : ParameterPane(processor, part), oscillator(oscillatorNumber) {
    const int lowerRowY = margin + 2 * cellHeight + headerHeight + 20;
    designWidth = 15 * cellWidth + 20 - gap + 15;
    designHeight = 2 * cellHeight + headerHeight + lowerRowY + 10;
}

void OscPane::paint(juce::Graphics& g) { paintPageBackground(g); }
