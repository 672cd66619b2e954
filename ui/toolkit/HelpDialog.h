// The help overlay: a long read-only text on a panel over the whole window.
// Each oscillator page owns one for its control-table help; the developer
// test log is one too. Any press on it closes it.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

class HelpDialog : public EditorPane {
public:
    explicit HelpDialog(PluginProcessor& processor);

    // Puts text into the panel and the panel on screen over the processor's
    // open editor; without one nothing at all changes.
    void show(juce::String text);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    // Escape closes it, as a press does.
    bool keyPressed(const juce::KeyPress& key) override;

    SV1TextView helpView{false};
    // The panel in design units, centred on the window.
    int panelWidth = 720;
    int panelHeight = 580;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HelpDialog)
};
