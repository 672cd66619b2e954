/*
 * The message overlay. show() sets up the buttons and text and then puts the panel on screen. It
 * adds or removes each button first, because resized() and keyPressed() go by which buttons are
 * children of the dialog. Each button's onClick closes the overlay and answers the callback.
 * keyPressed reuses those same closures for Return and Escape.
 */
#include "ui/toolkit/AlertDialog.h"

#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// Design units, around the window's centre.
constexpr int kAlertPanelHalfWidth = 290, kAlertPanelAbove = 100, kAlertPanelWidth = 580, kPanelHeight = 200;
constexpr int kMessageHalfWidth = 250, kMessageAbove = 90, kMessageWidth = 500, kMessageHeight = 120;
constexpr int kButtonsBelow = 40, kButtonWidth = 110, kButtonHeight = 30;
// With two buttons, button 1 (yes) on the right and button 2 on the left.
constexpr int kRightButtonX = 40, kLeftButtonX = -150, kCentreButtonX = -kButtonWidth / 2;

} // namespace

AlertDialog::AlertDialog(PluginProcessor& processor) : EditorPane(processor, {}) {
    addAndMakeVisible(button1);
    addAndMakeVisible(button2);
    addAndMakeVisible(messageView);
}

void AlertDialog::show(juce::String message, juce::String button1Text, juce::String button2Text,
                       std::function<void(bool)> callback) {
    // callback is taken by reference only for this call; each onClick copies it, because show's
    // parameter is gone once show returns.
    auto setUp = [this, &callback](SV1TextButton& b, const juce::String& text, bool answer) {
        if (text.isEmpty()) {
            // A removed button is no longer a child of the dialog; resized and keyPressed test
            // that parentage.
            removeChildComponent(&b);
            return;
        }
        addAndMakeVisible(b);
        b.button.setButtonText(text);
        // The closure keeps its own copy of answer, so button 1 always answers true and button 2
        // false.
        b.button.onClick = [this, callback, answer] {
            closeCurrentOverlay(processor);
            if (callback)
                callback(answer);
        };
    };
    setUp(button1, button1Text, true);
    setUp(button2, button2Text, false);
    messageView.editor.setText(message, true);
    putOverlayOnScreen(*this);
}

bool AlertDialog::keyPressed(const juce::KeyPress& key) {
    auto clickOf = [this](SV1TextButton& b) -> std::function<void()> {
        // A removed button may still hold the onClick from an earlier show, so it counts only
        // while it is a child of the dialog.
        if (b.getParentComponent() != this || !b.button.onClick)
            return {};
        return b.button.onClick;
    };
    std::function<void()> yes = clickOf(button1);
    std::function<void()> no = clickOf(button2);
    // Each key falls back to the other key's button. With only button 2 shown, Return and Escape
    // both click it; with neither button shown, both functions are empty.
    return takeOverlayKey(key, yes ? yes : no, no ? no : yes);
}

void AlertDialog::resized() {
    scale = scaleForWidth();
    const int cx = designWidth / 2;
    const int cy = designHeight / 2;
    messageView.setScaledBounds(cx - kMessageHalfWidth, cy - kMessageAbove, kMessageWidth, kMessageHeight, scale);
    // With both buttons shown, at cx 400 button 1 sits at x 440 and button 2 at x 250. A single
    // button is centred at x 345.
    const bool both = button1.getParentComponent() == this && button2.getParentComponent() == this;
    const int y = cy + kButtonsBelow;
    button1.setScaledBounds(cx + (both ? kRightButtonX : kCentreButtonX), y, kButtonWidth, kButtonHeight, scale);
    button2.setScaledBounds(cx + (both ? kLeftButtonX : kCentreButtonX), y, kButtonWidth, kButtonHeight, scale);
}

void AlertDialog::paint(juce::Graphics& g) {
    const float s = scale;
    // The panel is 580 by 200 units from (cx - 290, cy - 100), behind the message and the buttons.
    const juce::Rectangle<float> panel(static_cast<float>(designWidth / 2 - kAlertPanelHalfWidth) * s,
                                       static_cast<float>(designHeight / 2 - kAlertPanelAbove) * s,
                                       static_cast<float>(kAlertPanelWidth) * s, static_cast<float>(kPanelHeight) * s);
    paintOverlayPanel(g, *this, panel, skinTable(this)[17]);
}
