/*
 * Drives an SV1MenuButton's popup without putting it on screen: onBeforeShow rebuilds button.menu
 * as a press would, and its items are then walked in order to list them or run one. openByPress
 * instead presses the real button and waits until a popup is open. The last two helpers read and
 * write a record's host parameter through its full per-part name.
 */
#include "menu_rig.h"

namespace sv1test {

juce::StringArray entriesOf(SV1MenuButton& button) {
    // onBeforeShow may be unset; when set it refills the menu, so the entries match the popup a
    // press would show.
    if (button.onBeforeShow)
        button.onBeforeShow();
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it(button.menu); it.next();)
        entries.add(it.getItem().isSeparator ? juce::String("-") : it.getItem().text);
    return entries;
}

bool choose(SV1MenuButton& button, const juce::String& text) {
    if (button.onBeforeShow)
        button.onBeforeShow();
    for (juce::PopupMenu::MenuItemIterator it(button.menu); it.next();)
        if (!it.getItem().isSeparator && it.getItem().text == text && it.getItem().action) {
            const std::function<void()> action = it.getItem().action;
            action();
            return true;
        }
    return false;
}

bool openByPress(SV1MenuButton& button) {
    const juce::Point<float> at = button.button.getLocalBounds().getCentre().toFloat();
    mouseDown(button.button, at);
    mouseUp(button.button, at);
    return runLoopUntil([] { return openMenu() != nullptr; });
}

float valueOf(PluginProcessor& p, int record, int part) {
    return param(p, PluginProcessor::getFullParamName(record, part)).getValue();
}

void setValue(PluginProcessor& p, int record, float normalised, int part) {
    param(p, PluginProcessor::getFullParamName(record, part)).setValueNotifyingHost(normalised);
}

} // namespace sv1test
