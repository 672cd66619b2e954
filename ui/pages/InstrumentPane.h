// The instrument settings page of one instrument (parts 1 to 8). The single
// part has no instrument settings: its instance keeps an empty design size
// and is never shown.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class InstrumentPane : public ParameterPane {
public:
    InstrumentPane(PluginProcessor& processor, int part);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InstrumentPane)
};
