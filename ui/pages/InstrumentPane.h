// The settings page of one instrument of multi mode (parts 1 to 8): its key
// window, velocity window, velocity curve, tuning, voice allocation mode and
// the eight switches that decide which MIDI messages it receives. The single
// part has no instrument settings: its instance holds unbound controls,
// keeps an empty design size and is never shown.
//
// The page's buttons are InstrumentButtons (popup buttons with a larger
// value text); the two velocity-limit buttons are VeloLimitButtons, whose
// menu leaves out velocity 0.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"

// A gray popup button whose value text is 16 units high.
class InstrumentButton : public SV1PopupButton {
public:
    InstrumentButton();
};

// An instrument button whose press opens the menu of the record's steps
// from 1 up (velocity 0 is never offered), the current step ticked; a choice
// sets that step as one complete gesture.
class VeloLimitButton : public InstrumentButton {
public:
    VeloLimitButton();

    void showLimitMenu();
};

class InstrumentPane : public ParameterPane {
public:
    InstrumentPane(PluginProcessor& processor, int part);
    ~InstrumentPane() override;

    void paint(juce::Graphics& g) override;
    // Any change the editor passes on repaints the page.
    void parameterChanged(const juce::String& id, float value) override;

    // --- Members, in construction order ----------------------------------
    InstrumentButton keyLowButton;
    InstrumentButton keyHighButton;
    InstrumentButton voicesButton;
    InstrumentButton veloCurveButton;
    InstrumentButton tuningButton;
    VeloLimitButton veloLowButton;
    VeloLimitButton veloHighButton;
    SV1LEDSelector progChangeSwitch;
    SV1LEDSelector pitchBendSwitch;
    SV1LEDSelector modWheelSwitch;
    SV1LEDSelector chanPressSwitch;
    SV1LEDSelector polyPressSwitch;
    SV1LEDSelector volumeSwitch;
    SV1LEDSelector panSwitch;
    SV1LEDSelector sustainSwitch;

private:
    int headerWidth = 0; // design units; 0 for the single part
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InstrumentPane)
};
