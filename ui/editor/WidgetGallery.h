// A developer's test pane: one of each control and skin widget, some bound to
// parameters of the single part, some held at fixed states (knobs at the
// start, middle and end of their range, LEDs on and off, pressed buttons),
// laid over both page areas of the window. Only the developer view request
// (SV1_EDITOR_VIEW "upper=widgets", used by sv1host snapshots and the editor
// benchmark) shows it; no control of the window reaches it.
//
// Threading: message thread only.
#pragma once

#include "synth/DSPParams.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class VelmoraASICEditor;

class WidgetGallery : public ParameterPane {
public:
    explicit WidgetGallery(PluginProcessor& processor);
    ~WidgetGallery() override;

    // Puts the gallery over the page areas of editor (made on first use,
    // owned by the editor).
    static void showIn(VelmoraASICEditor& editor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Follows the window's size over the page areas.
    void parentSizeChanged() override;

    // Knobs at 0, 0.5 and 1 of their range, unbound.
    SV1Knob knobAtStart{0, 0, 1};
    SV1Knob knobAtMiddle{0, 0, 1};
    SV1Knob knobAtEnd{0, 0, 1};
    // Bound to parameters of the single part.
    SV1Knob cutoffKnob{1, 0, 1};
    SV1Knob detuneKnob{0, 0, 1}; // bipolar
    SV1OscVolKnob volumeKnob{1, 0, 1};
    SV1TableKnob tableKnob{0, 0, 1};
    SV1WavetableSelector wavetableKnob;
    WavetableComboBox wavetableList;
    SV1Wheel pitchWheel{"Pitch", true};
    SV1Wheel modWheel{"Mod", false};

    // Records the selectors show (the single part's LFO 1 shape, five
    // values, and oscillator 1's wave limit, on or off).
    SV1LEDSelector shapeSelector{DSPParams::kLfo1Waveform, false};
    SV1LEDSelector limitSelector{DSPParams::kOsc1LimitWaves, true};
    SV1PopupButton modeButton{0};
    SV1PopupButton glideButton{1};
    SV1ComboBox tuningBox;

    SV1HorizontalButton grayButton{0};
    SV1HorizontalButton grayButtonPressed{0};
    SV1RoundButton redRound{1};
    SV1RoundButton redRoundPressed{1};
    SV1MenuButton menuButton{"Menu", 0, 6};
    CTButton ctButton;
    SV1LED ledOff{0};
    SV1LED redLed{0};
    SV1LED greenLed{1};
    SV1LED amberLed{2};
    SV1DimmableLED dimmedLed;
    SV1ToggleButton toggleButton{"Toggle", 0};
    SV1TriggerButton triggerButton{"Trigger", 1};

    VelmoraLogo makerLogo;
    VelmoraClassicLogo classicLogo;
    SV1Logo productLogo;
    JDLLogo jadelineLogo;
    SV1TextView textView{true};
    SV1TextField textField;
    SV1TextButton textButton;

    // A table of three fixed rows.
    struct Table : SV1Table {
        Table();
        int getNumRows() override { return 3; }
        void resized() override { table.setBounds(getLocalBounds()); }
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    };
    Table table;

private:
    struct Place {
        GenComponent* widget;
        int x, y, w, h;
    };
    std::vector<Place> layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WidgetGallery)
};
