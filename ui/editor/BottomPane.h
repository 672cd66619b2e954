// The strip along the bottom of the editor window. It shows the maker's
// logo, which doubles as the switch of the classic look: a click on the
// normal logo turns the classic look on, a click on the classic logo turns
// it off, and the bar shows the logo of the look in force.
//
// The bar also owns a playing surface, two wheels, a plain button and a
// Hold button that it never shows: its height leaves room for the logo
// only. It keeps the surface configured from the six keyboard parameters,
// so that the surface plays as set whenever it is shown.
//
// Threading: message thread only.
#pragma once

#include "ui/editors/PlayingSurface.h"
#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

class BottomPane : public EditorPane {
public:
    explicit BottomPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Design width 0 (the editor sets it to its natural width), height 40.
    void finalizeLayout() override;
    void setClassicMode(bool classic) override;
    // A change of any keyboard parameter (KeyboardHorizMode to
    // KeyboardOffset) reconfigures the playing surface.
    void parameterChanged(const juce::String& id, float value) override;
    // Whether id names one of the six keyboard parameters a playing surface
    // follows.
    static bool isKeyboardParameter(const juce::String& id);

    // --- Members, in construction order ----------------------------------
    VelmoraLogo makerLogo;          // shown while the classic look is off
    VelmoraClassicLogo classicLogo; // shown while it is on
    // Owned and kept configured, never shown.
    PlayingSurface playingSurface;
    SV1Wheel modWheel{"Mod", false};
    SV1Wheel pitchWheel{"Pitch", true};
    SV1HorizontalButton plainButton{0};
    SV1ToggleButton holdButton{"Hold", 1};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BottomPane)
};
