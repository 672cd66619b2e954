#include "ui/editors/WaveEditPane.h"

WaveEditPane::WaveEditPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void WaveEditPane::paint(juce::Graphics& g) { paintPageBackground(g); }

void WaveEditPane::selectUserWave(int) {}
