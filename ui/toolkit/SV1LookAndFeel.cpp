#include "ui/toolkit/SV1LookAndFeel.h"

juce::PopupMenu::Options SV1LookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) {
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label).withParentComponent(popupParent.getComponent());
}
