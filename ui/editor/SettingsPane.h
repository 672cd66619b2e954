// The settings page: the MIDI input choice and the background-audio switch,
// both kept in the per-user settings file, and the playing surface's
// keyboard records. The editor builds it but never shows it, lays it out or
// calls its hooks.
//
// The input list is rebuilt before it opens and when the page is shown,
// without running the box's change action: only the user's own choice
// stores "MidiInput", so a device that is briefly missing keeps its stored
// name (the box then shows no selection).
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class SettingsPane : public ParameterPane {
public:
    static constexpr const char* kNoInput = "(None)";
    static constexpr const char* kAllInputs = "All";

    explicit SettingsPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void willShow() override;

    // Lists "(None)", "All" and the system's MIDI inputs, and selects the
    // stored choice (nothing when it is not listed).
    void updateMidiDevices();

    // --- Members ----------------------------------------------------------
    SV1ComboBox midiInputBox;
    SV1ToggleButton backgroundAudioSwitch{"Active", 0};
    SV1PopupButton horizontalButton{0};
    SV1PopupButton verticalButton{0};
    SV1PopupButton scaleButton{0};
    SV1PopupButton rootButton{0};
    SV1Knob rangeKnob{0, 0, 1};
    // The MIDI input names listed after "(None)" and "All"; the system's by
    // default (tests replace it).
    std::function<juce::StringArray()> inputNames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPane)
};
