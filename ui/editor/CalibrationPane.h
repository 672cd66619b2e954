// The filter calibration page ("FILTER CALIBRATION"): a cutoff and a
// resonance offset for each of the eight voices (global records, 0.5 is
// neutral), and for each row a menu of four presets from clean to strongly
// scattered. The filter page's Calibrate button and the Functions menu show
// it.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

class CalibrationPane : public ParameterPane {
public:
    static constexpr int kNumVoices = 8;

    // The presets, in menu order.
    enum class Preset { kClean, kSubtle, kRandom, kWhacky };

    explicit CalibrationPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Sets the eight records from firstRecord on (a row) to the preset.
    void applyPreset(int firstRecord, Preset preset);

    // The value of a preset for one draw r (0 or more) of the random
    // generator: 0.5 for "Clean", else 0.5 plus a spread times
    // (r mod 2000 - 1000), limited to 0..1.
    static float presetValue(Preset preset, int r);

    // --- Members ----------------------------------------------------------
    SV1Knob cutoffKnobs[kNumVoices] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1},
                                       {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    SV1Knob resoKnobs[kNumVoices] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1},
                                     {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    SV1MenuButton cutoffMenu{"Calib", 1, 0};
    SV1MenuButton resoMenu{"Calib", 0, 0};
    int headerX = 20;
    int headerY = 20;
    int headerWidth = 745;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalibrationPane)
};
