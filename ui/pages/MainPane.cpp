#include "ui/pages/MainPane.h"

MainPane::MainPane(PluginProcessor& processor, int part) : ParameterPane(processor, part) {
    const int oscillator2Y = margin + 2 * cellHeight + headerHeight + 20;
    designWidth = 7 * cellWidth - gap + 8 * cellWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + oscillator2Y + 10;
}

void MainPane::paint(juce::Graphics& g) { paintPageBackground(g); }
