// The filter page of one part: the mix of the two oscillators and the noise
// into the converter stage, the filter with its live response view, the
// filter modulation, the amplifier's volume settings, the pan, the hardware
// revision of the filter (one setting for all parts) and the Calibrate
// button, which opens the filter calibration page in the lower page area.
//
// Threading: message thread only. The filter view reads the part's newest
// voice through the engine's readers, which read values the audio thread
// publishes atomically.
#pragma once

#include "ui/editors/FilterView.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class FilterPane : public ParameterPane {
public:
    FilterPane(PluginProcessor& processor, int part);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Recomputes the filter curve while the page is on screen.
    void timerUpdate() override;

    // The Calibrate button's action: the calibration page in the open
    // editor's lower page area (nothing without an open editor).
    void calibrateClicked();

    // --- Layout values (design units), computed by the constructor ----------
    const int leftX = 20;
    const int upperY = 20;
    const int lowerY;
    const int filterX;
    const int modulationX; // also the pan section's
    const int extrasX;
    const int sectionWidth; // DAC mix, filter modulation, pan
    const int filterWidth;
    const int volumeWidth;
    const int extrasWidth;

    // --- Controls ----------------------------------------------------------
    SV1OscVolKnob osc1Volume{0, 0, 1};
    SV1Knob osc1VolumeMod{1, 0, 1};
    SV1PopupButton osc1VolumeModSource{0};
    SV1OscVolKnob osc2Volume{0, 0, 1};
    SV1Knob osc2VolumeMod{1, 0, 1};
    SV1PopupButton osc2VolumeModSource{0};
    SV1OscVolKnob noiseVolume{0, 0, 1};
    SV1Knob noiseVolumeMod{1, 0, 1};
    SV1PopupButton noiseVolumeModSource{0};
    SV1Knob cutoff{1, 0, 1};
    SV1Knob resonance{0, 0, 1};
    SV1Knob keyTrack{0, 0, 1};
    SV1Knob envAmount{0, 0, 1};
    SV1Knob envVelocity{0, 0, 1};
    SV1Knob cutoffMod1{1, 0, 1};
    SV1PopupButton cutoffMod1Source{0};
    SV1PopupButton cutoffMod1Control{0};
    SV1Knob cutoffMod2{1, 0, 1};
    SV1PopupButton cutoffMod2Source{0};
    SV1Knob resonanceMod{1, 0, 1};
    SV1PopupButton resonanceModSource{0};
    SV1Knob soundVolume{0, 0, 1};
    SV1Knob ampKeyTrack{0, 0, 1};
    SV1Knob ampEnvAmount{0, 0, 1};
    SV1Knob ampEnvVelocity{0, 0, 1};
    SV1Knob volumeMod1{1, 0, 1};
    SV1PopupButton volumeMod1Source{0};
    SV1PopupButton volumeMod1Control{0};
    SV1Knob volumeMod2{1, 0, 1};
    SV1PopupButton volumeMod2Source{0};
    SV1Knob pan{0, 0, 1};
    SV1Knob panMod{1, 0, 1};
    SV1PopupButton panModSource{0};
    SV1PopupButton revision{0};
    SV1PopupButton calibrateButton{0};
    FilterView filterView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterPane)
};
