// The skin's look-and-feel. The processor owns the one instance and makes it
// the default whenever it opens an editor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SV1LookAndFeel : public juce::LookAndFeel_V4 {
public:
    SV1LookAndFeel() = default;

    // Combo-box popup menus open inside this component (the open editor),
    // so they scale and clip with the plug-in window instead of floating on
    // the desktop.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;

    // Set by the processor to each new editor. A safe pointer: it reads null
    // once that editor is gone, so a late popup falls back to the desktop.
    juce::Component::SafePointer<juce::Component> popupParent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SV1LookAndFeel)
};
