#include "ui/pages/InstrumentPane.h"

InstrumentPane::InstrumentPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    if (part == 0)
        return;
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void InstrumentPane::paint(juce::Graphics& g) { paintPageBackground(g); }
