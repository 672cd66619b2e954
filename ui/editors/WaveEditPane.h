// The user-wave editor page: a wave list of the 122 user waves and a view of
// the chosen wave.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class WaveEditPane : public ParameterPane {
public:
    explicit WaveEditPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

    // Shows user wave n (0 to 121, wave id 246 + n): its view draws that
    // wave and its list selects item n + 1, with notification. Other n
    // change nothing.
    void selectUserWave(int n);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveEditPane)
};
