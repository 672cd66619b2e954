// The filter calibration pane: per-voice cutoff and resonance.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class CalibrationPane : public ParameterPane {
public:
    explicit CalibrationPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalibrationPane)
};
