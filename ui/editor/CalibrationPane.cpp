#include "ui/editor/CalibrationPane.h"

CalibrationPane::CalibrationPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 9 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void CalibrationPane::paint(juce::Graphics& g) { paintPageBackground(g); }
