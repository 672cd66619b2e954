#include "ui/editor/DevPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"

namespace {

// "True SV1" counts as off at or below this value.
constexpr float kOffBelow = 0.1f;

// Layout in design units: one row of knob cells under the headers.
constexpr int kSwitchX[] = {20, 105, 190, 275}; // in the order of the members
constexpr int kTestKnobX[] = {360, 445, 530};

} // namespace

DevPane::DevPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = extrasWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;

    // The sound records bind without a suffix: the switches act on the
    // single sound whatever part is shown.
    addComponent(&originalModeSwitch, DSPParams::kSV1OriginalMode, -1);
    addComponent(&asicBugSwitch, DSPParams::kASICBug, -1);
    addComponent(&filterBypassSwitch, DSPParams::kFilterBypass, -1);
    addComponent(&dacFilterSwitch, DSPParams::kDACFilter, -1);
    for (int i = 0; i < 3; ++i)
        addComponent(&testKnobs[i], DSPParams::kDev1 + i, -1);
}

void DevPane::paint(juce::Graphics& g) {
    const SectionHeader headers[] = {{"EXTRAS", extrasX, headerY, extrasWidth},
                                     {"DEVELOP", developX, headerY, developWidth}};
    paintPage(g, headers);
}

void DevPane::resized() {
    scale = scaleForWidth();
    const int rowY = headerY + headerHeight;
    SV1LEDSelector* switches[] = {&originalModeSwitch, &asicBugSwitch, &filterBypassSwitch, &dacFilterSwitch};
    for (int i = 0; i < 4; ++i)
        switches[i]->setScaledBounds(kSwitchX[i], rowY, knobWidth, cellHeight, scale);
    for (int i = 0; i < 3; ++i)
        testKnobs[i].setScaledBounds(kTestKnobX[i], rowY, knobWidth, cellHeight, scale);
}

void DevPane::parameterChanged(const juce::String& id, float value) {
    if (id != PluginProcessor::getFullParamName(DSPParams::kSV1OriginalMode, 0))
        return;
    const bool faultsOffered = value <= kOffBelow;
    asicBugSwitch.setVisible(faultsOffered);
    filterBypassSwitch.setVisible(faultsOffered);
    repaint();
}
