#include "ui/pages/GlobalPane.h"

GlobalPane::GlobalPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void GlobalPane::paint(juce::Graphics& g) { paintPageBackground(g); }
