#include "ui/pages/AnalyzerPane.h"

AnalyzerPane::AnalyzerPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = 10 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void AnalyzerPane::paint(juce::Graphics& g) { paintPageBackground(g); }
