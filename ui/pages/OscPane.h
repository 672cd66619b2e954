// The oscillator pages of one part, one per oscillator: pitch (octave,
// semitone, detune, pitch-bend range, pitch mode, volume), the two pitch
// modulations, the wave (wavetable, wave, start wave, wave mode, wave-envelope
// and keyboard amounts), the two wave modulations, two live views of the
// wavetable (the stack with the part's sounding voices, and the current wave)
// and the control-table editor of that wavetable.
//
// OscPane builds and lays the page out for oscillator 1 or 2; Osc1Pane and
// Osc2Pane only choose the oscillator and the parameter changes they follow.
// Both oscillators of a part play one wavetable: the wavetable and the wave
// mode on both pages are oscillator 1's records. Each page links to the
// other oscillator page of its part (set by the editor), so a page shown
// selects the control-table row the other one had selected.
//
// Threading: message thread only. updateViews reads the part's voices
// through the engine's readers, which read values the audio thread
// publishes atomically; the control-table editor rewrites wave memory (see
// WaveControlTable.h).
#pragma once

#include "ui/editors/WaveControlTable.h"
#include "ui/editors/WavetableView.h"
#include "ui/pages/SoundPageSupport.h"
#include "ui/toolkit/HelpDialog.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class OscPane : public ParameterPane {
public:
    // oscillator: 1 or 2.
    OscPane(PluginProcessor& processor, int part, int oscillator);

    void paint(juce::Graphics& g) override;
    void resized() override;

    void willShow() override;
    void newStateLoaded() override;
    void timerUpdate() override;
    // Follows Osc1Wavetable and the page's wave and start-wave records of
    // its part (updateViews), and the solo setting (repaint).
    void parameterChanged(const juce::String& id, float value) override;
    void setClassicMode(bool classic) override;

    // Pushes the wavetable state and the voice markers into both views and
    // shows the wavetable's control table.
    void updateViews();

    // The help text of the control-table editor.
    static juce::String helpText();

    const int oscillator;
    OscPane* sibling = nullptr; // the other oscillator page of this part

    // --- Layout values (design units), computed by the constructor ----------
    const int leftX = 20;
    const int topY = 20;
    const int lowerY;
    const int headerWidth;
    const int modulationX;
    const int modulationWidth;
    const int wavetableX, wavetableY, wavetableWidth, wavetableHeight;
    const int controlTableX;
    const int controlTableHeaderWidth;

    // --- Controls, views and switches --------------------------------------
    SV1LEDSelector octave{0, false};
    SV1Knob semitone{0, 0, 1};
    SV1Knob detune{0, 0, 1};
    SV1LEDSelector pitchMode{4, false};
    SV1Knob pitchBendRange{0, 0, 1};
    SV1OscVolKnob volume{0, 0, 1};
    SV1Knob pitchMod1Amount{1, 0, 1};
    SV1PopupButton pitchMod1Source{0};
    SV1PopupButton pitchMod1Control{0};
    SV1Knob pitchMod2Amount{1, 0, 1};
    SV1PopupButton pitchMod2Source{0};
    SV1Knob pitchMod2Quantize{0, 0, 1};
    SV1LEDSelector pitchLink{61, true};
    SV1WavetableSelector wavetableSelector;
    WavetableComboBox wavetableList;
    SV1Knob wave{1, 0, 1};
    SV1Knob startWave{0, 0, 1};
    SV1LEDSelector waveMode{14, false};
    SV1Knob waveEnvAmount{0, 0, 1};
    SV1Knob waveEnvVelocity{0, 0, 1};
    SV1Knob waveKeyTrack{0, 0, 1};
    SV1Knob waveMod1Amount{1, 0, 1};
    SV1PopupButton waveMod1Source{0};
    SV1PopupButton waveMod1Control{0};
    SV1Knob waveMod2Amount{1, 0, 1};
    SV1PopupButton waveMod2Source{0};
    SV1LEDSelector waveLink{72, true};
    WavetableView stackView;  // the wavetable's waves with the voices' positions
    WavetableView singleView; // the oscillator's wave
    WaveControlTable controlTable;
    GenEmptyButton soloSwitch;
    GenEmptyButton helpSwitch;
    HelpDialog helpDialog;

protected:
    // The page's wave and start-wave records (oscillator 1's or 2's).
    const int waveRecord;
    const int startRecord;

private:
    const soundpage::WaveStateSource waveSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OscPane)
};

class Osc1Pane : public OscPane {
public:
    Osc1Pane(PluginProcessor& processor, int part) : OscPane(processor, part, 1) {}
};

class Osc2Pane : public OscPane {
public:
    Osc2Pane(PluginProcessor& processor, int part) : OscPane(processor, part, 2) {}
};
