// The hardware-link page: chooses the MIDI output the hardware manager
// sends to, binds the live-parameter and MIDI-forwarding switches, and sends
// the single sound ("Params") or the user waves and wavetables ("Waves") to
// the instrument.
//
// The output list is rebuilt when the page is shown and before the list
// opens, without running the box's change action: only the user's own
// choice opens or closes the output and stores "MidiOutput". So opening the
// list never reopens the device, and a device that is briefly missing
// keeps its stored name (the box shows "(disabled)" meanwhile).
//
// Threading: message thread only. The output these actions open, replace or
// close is also used by the audio thread; the hardware manager makes that
// hand-over safe.
#pragma once

#include "synth/DSPParams.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Widgets.h"

class HardwarePane : public ParameterPane {
public:
    explicit HardwarePane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void willShow() override;

    // Lists "(disabled)" and the system's MIDI outputs, and selects the
    // stored one ("(disabled)" when it is not listed).
    void updateMidiDevices();
    // The user chose an entry of the output list.
    void chooseOutput();
    // The two send buttons: the single sound as a program dump (nothing in
    // multi mode), and the user waves and wavetables.
    void sendParams();
    void sendWaves();

    // --- Members ----------------------------------------------------------
    SV1ComboBox midiOutputBox;
    SV1LEDSelector liveSwitch{DSPParams::kSendLiveParamsToHW, true};
    SV1LEDSelector forwardSwitch{DSPParams::kForwardMidiToHW, true};
    SV1TriggerButton paramsButton{"Params", 1};
    SV1TriggerButton wavesButton{"Waves", 1};
    // The MIDI output names listed after "(disabled)"; the system's by
    // default (tests replace it).
    std::function<juce::StringArray()> outputNames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HardwarePane)
};
