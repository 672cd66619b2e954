// The randomizer: mutates the sound parameters of five groups, resets them
// and undoes the last mutation.
// For now the page has its design size and background; its controls come
// with the page's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class RandomizerPane : public ParameterPane {
public:
    explicit RandomizerPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomizerPane)
};
