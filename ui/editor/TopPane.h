// The bar across the top of the editor window. For now it shows the product
// logo, or the Jadeline logo in the green skin (the editor's skin switch
// exchanges them); the browser, menus, instrument box, volume knob and
// meters come with the top bar's own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

class TopPane : public EditorPane {
public:
    explicit TopPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Design width 0 (the editor sets it to its natural width), height 70.
    void finalizeLayout() override;

    SV1Logo productLogo;  // shown while the Jadeline skin is off
    JDLLogo jadelineLogo; // shown while it is on

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopPane)
};
