// The page-button columns left of the upper and the lower page area. Each
// button has an amber LED to its right; a click shows the button's page in
// the column's area, for the part whose pages are shown, and lights that
// button's LED alone. The upper column also marks the Osc 1 or Osc 2 button
// while that oscillator is soloed. The buttons never change a parameter,
// the part shown or the other column.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

#include <array>
#include <vector>

class VelmoraASICEditor;

// A gray horizontal button whose label takes skin entry 4 while soloMark is
// set and skin entry 7 otherwise.
class LeftPaneButton : public SV1HorizontalButton {
public:
    explicit LeftPaneButton(int unused = 0);
    void paint(juce::Graphics& g) override;

    bool soloMark = false;
};

// The columns' LEDs are amber.
class PageLED : public SV1LED {
public:
    PageLED();
};

class LeftPane : public EditorPane {
public:
    explicit LeftPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    // Design width 85, height 0 (the editor sets it to its area's height).
    void finalizeLayout() override;

    // The click of button i: the page on the open editor (none: only the
    // LEDs), then button i's LED alone.
    void buttonClicked(int i);
    // Lights LED i and puts out the others; -1 puts all out. Without
    // notification.
    void lightOnly(int i);

protected:
    // Puts button i's page on screen in the column's area.
    virtual void showPage(VelmoraASICEditor& editor, int i) = 0;
    // Sets up the column's buttons with their texts and LEDs, lighting LED
    // lit.
    void addButtons(LeftPaneButton* buttonArray, SV1LED* ledArray, const char* const* texts, int count, int lit);
    // Button i at (8, firstButtonY + 55 i), its LED at (62, firstLedY + 55 i).
    void layOutButtons(int firstButtonY, int firstLedY);

    std::vector<LeftPaneButton*> buttons;
    std::vector<SV1LED*> leds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LeftPane)
};

// Buttons of the upper area: Main, Osc 1, Osc 2, Filter, Global, Multi.
class UpperLeftPane : public LeftPane {
public:
    enum Button { kMain, kOsc1, kOsc2, kFilter, kGlobal, kMulti, kNumButtons };

    explicit UpperLeftPane(PluginProcessor& processor);

    void resized() override;
    // SoloOsc marks the soloed oscillator's button.
    void parameterChanged(const juce::String& id, float value) override;

    std::array<LeftPaneButton, kNumButtons> pageButtons;
    std::array<PageLED, kNumButtons> pageLeds;

protected:
    void showPage(VelmoraASICEditor& editor, int i) override;
};

// Buttons of the lower area: Wave Env, Filter Env, Vol Env, LFOs.
class LowerLeftPane : public LeftPane {
public:
    enum Button { kWaveEnv, kFilterEnv, kVolEnv, kLfos, kNumButtons };

    explicit LowerLeftPane(PluginProcessor& processor);

    void resized() override;
    // Switches the column's four LEDs off without notification, when a page
    // without a button of its own takes the lower area.
    void switchLedsOff();

    std::array<LeftPaneButton, kNumButtons> pageButtons;
    std::array<PageLED, kNumButtons> pageLeds;

protected:
    void showPage(VelmoraASICEditor& editor, int i) override;
};
