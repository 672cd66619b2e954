// The About overlay: credits, version and build stamp, and the two logos, on
// a panel over the whole window. The Functions menu owns the one instance
// and shows it: it sets aboutText() into textView (with notification) and
// puts the panel on screen (putOverlayOnScreen). A press on the panel closes
// it; the logos keep their own clicks.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

class AboutDialog : public EditorPane {
public:
    explicit AboutDialog(PluginProcessor& processor);

    // The credits, "Version 1.2.1", the date and time this plug-in was built
    // and the maker's notice.
    static juce::String aboutText();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    // Escape closes it, as a press does.
    bool keyPressed(const juce::KeyPress& key) override;

    SV1TextView textView{true};
    VelmoraLogo makerLogo;
    SV1Logo productLogo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutDialog)
};
