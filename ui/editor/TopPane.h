// The bar across the top of the editor window: the single part's preset
// browser, the Menu and Multi buttons, the instrument selector of multi
// mode, the master volume knob, the stereo output level meter, a processor
// load meter (shown to developers) and the product logo, or the Jadeline
// logo in the green skin (the editor's skin switch exchanges them).
//
// The bar lays out and feeds its children: on every editor tick it takes
// the block peaks the render callback raised in the processor's two output
// meter records and the callback's load, and shows them; the Multi button
// and the instrument box are on the bar only in multi mode, and the
// instrument box offers only the instruments in play.
//
// Threading: message thread only. The meter records and the load are
// written on the audio thread and handed over atomically (tul::VU's peak is
// raised by compare-exchange and taken by exchange; the load measurer keeps
// its proportion in an atomic).
#pragma once

#include "ui/editor/FunctionsMenu.h"
#include "ui/editor/MultiMenu.h"
#include "ui/editor/PresetSelector.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/SV1Knob.h"

class TopPane : public EditorPane {
public:
    explicit TopPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Design width 0 (the editor sets it to its natural width), height 70.
    void finalizeLayout() override;
    void newStateLoaded() override;
    void timerUpdate() override;
    void parameterChanged(const juce::String& id, float value) override;

    // --- Members, in construction order ----------------------------------
    PresetSelector presetSelector;
    FunctionsMenu functionsMenu; // the "Menu" button
    MultiMenu multiMenu;         // the "Multi" button, on the bar in multi mode
    SV1ComboBox instrumentBox;
    SV1Knob masterVolumeKnob;
    SV1Logo productLogo;  // shown while the Jadeline skin is off
    JDLLogo jadelineLogo; // shown while it is on
    CPUMeter cpuMeter;    // on the bar only while the developer flag is on
    SV1VUMeter levelMeter;

private:
    // Multi mode on: the Multi button and the instrument box join the bar.
    void showMultiControls(bool on);
    // n + 1 instruments in play: the selected one among them, the others
    // greyed out in the box.
    void limitInstruments(int n);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopPane)
};
