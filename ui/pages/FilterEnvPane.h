// The filter-envelope page of one part.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class FilterEnvPane : public ParameterPane {
public:
    FilterEnvPane(PluginProcessor& processor, int part);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterEnvPane)
};
