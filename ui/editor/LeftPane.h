// The page-button columns left of the upper and the lower page area. For
// now they paint their background; the buttons and their LEDs come with the
// columns' own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"

class LeftPane : public EditorPane {
public:
    explicit LeftPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    // Design width 85, height 0 (the editor sets it to its area's height).
    void finalizeLayout() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LeftPane)
};

// Buttons of the upper area: Main, Osc 1, Osc 2, Filter, Global, Multi.
class UpperLeftPane : public LeftPane {
public:
    explicit UpperLeftPane(PluginProcessor& processor) : LeftPane(processor) {}
};

// Buttons of the lower area: Wave Env, Filter Env, Vol Env, LFOs.
class LowerLeftPane : public LeftPane {
public:
    explicit LowerLeftPane(PluginProcessor& processor) : LeftPane(processor) {}

    // Switches the column's four LEDs off without notification, when a page
    // without a button of its own takes the lower area.
    void switchLedsOff();
};
