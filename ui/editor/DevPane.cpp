#include "ui/editor/DevPane.h"

namespace {

// Two header columns, the first 320 wide.
constexpr int kDesignWidth = 320 + 35;

} // namespace

DevPane::DevPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = kDesignWidth;
    designHeight = headerHeight + 2 * cellHeight + 30;
}

void DevPane::paint(juce::Graphics& g) { paintPageBackground(g); }
