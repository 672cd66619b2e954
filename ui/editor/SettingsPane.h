// The settings pane: MIDI input, background audio and the playing surface
// set-up. Built with the editor; the window never shows it.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class SettingsPane : public ParameterPane {
public:
    explicit SettingsPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPane)
};
