#include "ui/editor/HardwarePane.h"

namespace {

// Its own width; the editor widens it like every lower-area page.
constexpr int kDesignWidth = 270;

} // namespace

HardwarePane::HardwarePane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = kDesignWidth;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void HardwarePane::paint(juce::Graphics& g) { paintPageBackground(g); }
