// The global page: global settings, tuning, velocity and controller-map tables.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class GlobalPane : public ParameterPane {
public:
    explicit GlobalPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalPane)
};
