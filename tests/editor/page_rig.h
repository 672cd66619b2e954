// Helpers of the page tests: rows clicked and menus opened as a user does,
// the global page of an open editor, colours compared as drawn.
#pragma once

#include "widget_rig.h"

namespace sv1test {

// A left click on a row of a table editor's list (scrolled into view first),
// with what the click posted delivered.
inline void clickRow(SV1Table& t, int row) {
    t.table.scrollToEnsureRowIsOnscreen(row);
    const juce::Point<float> at = t.table.getRowPosition(row, true).getCentre().toFloat();
    mouseDown(t.table, at);
    mouseUp(t.table, at);
    deliverPostedMessages();
}

// Presses a menu button and returns the items of the menu it opens (the
// menu stays open: choose an item or dismiss it).
inline juce::StringArray pressForMenu(GenImageButton& b) {
    const juce::Point<float> at = b.button.getLocalBounds().getCentre().toFloat();
    mouseDown(b.button, at);
    mouseUp(b.button, at);
    runLoopUntil([] { return openMenu() != nullptr; });
    return menuItems();
}

// Presses a menu button and chooses an item; false when it is not offered.
inline bool pressAndChoose(GenImageButton& b, const juce::String& item) {
    pressForMenu(b);
    if (chooseMenuItem(item))
        return true;
    dismissMenus();
    return false;
}

// The open editor with the global page on screen and its first timer tick
// and chooser callbacks delivered.
struct ShownGlobalPage : ShownEditor {
    ShownGlobalPage() {
        e().showInUpperArea(e().globalPane);
        settle();
    }
    GlobalPane& page() { return e().globalPane; }
};

// Colours equal within a tolerance per channel (blending rounds).
inline bool nearColour(juce::Colour a, juce::Colour b, int tolerance = 2) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

} // namespace sv1test
