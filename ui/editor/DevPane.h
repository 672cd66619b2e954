// The development page ("EXTRAS" and "DEVELOP"): four emulation switches of
// the single sound and three test knobs. "ASIC Bug" and "FiltBypass" are
// offered only while "True SV1" is off. Shown through the Functions menu
// (developer entries).
//
// Threading: message thread only.
#pragma once

#include "synth/DSPParams.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class DevPane : public ParameterPane {
public:
    explicit DevPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Follows "True SV1": the two emulation faults can be switched only
    // while it is off.
    void parameterChanged(const juce::String& id, float value) override;

    // --- Members ----------------------------------------------------------
    SV1LEDSelector originalModeSwitch{DSPParams::kSV1OriginalMode, true};
    SV1LEDSelector asicBugSwitch{DSPParams::kASICBug, true};
    SV1LEDSelector filterBypassSwitch{DSPParams::kFilterBypass, true};
    SV1LEDSelector dacFilterSwitch{DSPParams::kDACFilter, true};
    SV1Knob testKnobs[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    int extrasX = 20;
    int developX = 360;
    int headerY = 20;
    int extrasWidth = 320;
    int developWidth = 235;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DevPane)
};
