// The oscillator pages of one part, one per oscillator. Each holds a link to
// the other oscillator page of the same part, which the editor sets once all
// pages exist.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class OscPane : public ParameterPane {
public:
    // oscillator: 1 or 2.
    OscPane(PluginProcessor& processor, int part, int oscillator);

    void paint(juce::Graphics& g) override;

    const int oscillator;
    OscPane* sibling = nullptr; // the other oscillator page of this part

private:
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
