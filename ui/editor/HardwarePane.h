// The hardware-link pane: MIDI output, live and forwarding switches, program
// and wave dumps.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class HardwarePane : public ParameterPane {
public:
    explicit HardwarePane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HardwarePane)
};
