// The LFO page of one part: both LFOs' rate (or, while the LFO is clocked,
// its ratio in the rate knob's place), shape, symmetry, humanize and the
// first LFO's global switch, envelope and modulation routes, the second's
// phase shift, and two LEDs that follow the LFOs' outputs.
//
// The LEDs show the newest sounding voice's LFO outputs, or the part's own
// LFO outputs while no voice of the part is in use: dark at the LFO's
// lowest point, fully lit at its highest.
//
// Threading: message thread only. The LFO outputs are single ints the
// audio thread publishes atomically once per block.
#pragma once

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

class LfosPane : public ParameterPane {
public:
    LfosPane(PluginProcessor& processor, int part);
    ~LfosPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // A change of either LFO's clocked switch of this part swaps its rate
    // knob and ratio button.
    void parameterChanged(const juce::String& id, float value) override;
    // The LEDs follow the LFO outputs while the page is on screen.
    void timerUpdate() override;

    // The brightness an LFO value (half the LFO's 16-bit output, -16384 to
    // 16383) gives an LED: 0 at the lowest, 0.5 at 0, nearly 1 at the top.
    static float brightnessOf(int lfoValue);

    // --- Members, in construction order ----------------------------------
    // Header geometry (design units), set from the grid by the constructor.
    int lfo1HeaderX = 0;
    int lfo2HeaderX = 0;
    int headerY = 0;
    int lfo1HeaderWidth = 0;
    int lfo2HeaderWidth = 0;

    SV1Knob lfo1RateKnob{1, 0, 1};
    SV1Knob lfo1SymmetryKnob{0, 0, 1};
    SV1Knob lfo1HumanizeKnob{0, 0, 1};
    SV1LEDSelector lfo1ShapeSelector;
    SV1LEDSelector lfo1GlobalSelector;
    SV1LEDSelector lfo1ClockedSelector;
    SV1PopupButton lfo1RatioButton{0};
    SV1Knob lfo1DelayKnob{0, 0, 1};
    SV1Knob lfo1AttackKnob{0, 0, 1};
    SV1Knob lfo1DecayKnob{0, 0, 1};
    SV1PopupButton lfo1RateModSourceButton{0};
    SV1PopupButton lfo1LevelModSourceButton{1};
    SV1Knob lfo1RateModAmountKnob{1, 0, 1};
    SV1DimmableLED led1;
    SV1Knob lfo2RateKnob{1, 0, 1};
    SV1Knob lfo2SymmetryKnob{0, 0, 1};
    SV1Knob lfo2HumanizeKnob{0, 0, 1};
    SV1Knob lfo2PhaseShiftKnob{0, 0, 1};
    SV1LEDSelector lfo2ShapeSelector;
    SV1LEDSelector lfo2ClockedSelector;
    SV1DimmableLED led2;
    SV1PopupButton lfo2RatioButton{0};

private:
    // The rate knob or, while clocked, the ratio button.
    void showRateControl(SV1Knob& rateKnob, SV1PopupButton& ratioButton, bool clocked);

    juce::String lfo1ClockedId; // records 103 and 117 with the page's suffix
    juce::String lfo2ClockedId;
    int ledX[2] = {}; // design units; both LEDs stand at ledY, ledSize square
    int ledY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfosPane)
};
