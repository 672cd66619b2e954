// The overview page of one part: pitch, wave, wave-envelope amount and
// volume of both oscillators; oscillator 1's wavetable (big knob, list and a
// live view of its waves with the part's sounding voices marked); cutoff,
// resonance and the filter's three modulation amounts with the live filter
// response; noise volume, sound volume and pan, glide, and tuning. The two
// oscillator headers double as the oscillator solo switches.
//
// The page keeps no state of its own: the solo state, the wavetable values
// and the voice markers are read afresh whenever they are drawn or pushed
// (the wavetable's parameters found once, when the page is made).
//
// Threading: message thread only. updateViews reads the part's voices
// through the engine's readers, which read values the audio thread
// publishes atomically.
#pragma once

#include "ui/editors/FilterView.h"
#include "ui/editors/WavetableView.h"
#include "ui/pages/SoundPageSupport.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class MainPane : public ParameterPane {
public:
    MainPane(PluginProcessor& processor, int part);

    void paint(juce::Graphics& g) override;
    void resized() override;

    void willShow() override;
    void newStateLoaded() override;
    void timerUpdate() override;
    void parameterChanged(const juce::String& id, float value) override;
    void setClassicMode(bool classic) override;

    // Pushes the wavetable state and the voice markers into the wavetable
    // view and recomputes the filter curve.
    void updateViews();

    // --- Layout values (design units), computed by the constructor ----------
    const int oscX = 20;
    const int topY = 20;
    const int osc2Y;
    const int bottomY;
    const int oscHeaderWidth;
    const int filterX;
    const int filterWidth;
    const int wavetableX, wavetableY, wavetableWidth, wavetableHeight;
    const int noiseWidth;
    const int volumeX, volumeWidth;
    const int glideX, glideWidth;
    const int tuningX, tuningWidth;

    // --- Controls ----------------------------------------------------------
    SV1LEDSelector osc1Octave{0, false};
    SV1Knob osc1Semitone{0, 0, 1};
    SV1Knob osc1Detune{0, 0, 1};
    SV1Knob osc1Wave{1, 0, 1};
    SV1Knob osc1WaveEnvAmount{0, 0, 1};
    SV1OscVolKnob osc1Volume{0, 0, 1};
    SV1LEDSelector osc2Octave{0, false};
    SV1Knob osc2Semitone{0, 0, 1};
    SV1Knob osc2Detune{0, 0, 1};
    SV1Knob osc2Wave{1, 0, 1};
    SV1Knob osc2WaveEnvAmount{0, 0, 1};
    SV1OscVolKnob osc2Volume{0, 0, 1};
    SV1WavetableSelector wavetableSelector;
    WavetableComboBox wavetableList;
    SV1Knob cutoff{1, 0, 1};
    SV1Knob resonance{0, 0, 1};
    SV1Knob filterKeyTrack{0, 0, 1};
    SV1Knob filterEnvAmount{0, 0, 1};
    SV1Knob filterEnvVelocity{0, 0, 1};
    SV1OscVolKnob noiseVolume{0, 0, 1};
    SV1Knob soundVolume{0, 0, 1};
    SV1Knob pan{0, 0, 1};
    SV1Knob glideRate{0, 0, 1};
    SV1PopupButton glideMode{0};
    SV1PopupButton glideType{0};
    SV1PopupButton tuning{0};
    GenEmptyButton osc1Solo;
    GenEmptyButton osc2Solo;
    WavetableView wavetableView;
    FilterView filterView;

private:
    const soundpage::WaveStateSource waveSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainPane)
};
