// The multi page: the multi settings and one column per instrument, each
// with its browser, windows, meters and a Settings button with an LED.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class MultiPane : public ParameterPane {
public:
    explicit MultiPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

    // Switches the eight instrument columns' Settings LEDs off without
    // notification; the editor calls it whenever an envelope or LFO page
    // takes the lower area.
    void deselectSettingsLEDs();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiPane)
};
