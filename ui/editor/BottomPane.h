// The strip along the bottom of the editor window. It shows the maker's
// logo, which doubles as the switch of the classic look: a click on the
// normal logo turns the classic look on, a click on the classic logo turns
// it off, and the bar shows the logo of the look in force. The playing
// surface, wheels and Hold button it owns come with the bar's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

class BottomPane : public EditorPane {
public:
    explicit BottomPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Design width 0 (the editor sets it to its natural width), height 40.
    void finalizeLayout() override;
    void setClassicMode(bool classic) override;

    VelmoraLogo makerLogo;          // shown while the classic look is off
    VelmoraClassicLogo classicLogo; // shown while it is on

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BottomPane)
};
