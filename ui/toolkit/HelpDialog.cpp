/*
 * Shows help text on a panel centred in an editor overlay. show() fills the help view and puts the
 * dialog on screen, resized() lays the view out inside the panel in design units, and paint()
 * draws the panel in pixels with the same centring. A press anywhere, or whatever key
 * takeOverlayKey hands to its callback, closes the current overlay.
 */
#include "ui/toolkit/HelpDialog.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/EditorHost.h"
#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// The text lies this many design units inside the panel on every side.
constexpr int kTextMargin = 20;

} // namespace

HelpDialog::HelpDialog(PluginProcessor& processor) : EditorPane(processor, {}) {
    // A press on the text reaches the dialog, which closes.
    helpView.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(helpView);
}

void HelpDialog::show(juce::String text) {
    EditorHost* editor = EditorHost::of(processor);
    // Without an editor the dialog is not shown and its text is left as it was.
    if (editor == nullptr)
        return;
    helpView.editor.setText(text, true);
    putOverlayOnScreen(*editor, *this);
}

void HelpDialog::resized() {
    scale = scaleForWidth();
    // Centred on the overlay's real size, in design units.
    const float w = static_cast<float>(getWidth()) / scale;
    const float h = static_cast<float>(getHeight()) / scale;
    // With a 600-unit-wide overlay and a 400-unit panel: x = 100 + 20 = 120, and the view is 360
    // units wide.
    helpView.setScaledBounds(static_cast<int>((w - static_cast<float>(panelWidth)) / 2.0f) + kTextMargin,
                             static_cast<int>((h - static_cast<float>(panelHeight)) / 2.0f) + kTextMargin,
                             panelWidth - 2 * kTextMargin, panelHeight - 2 * kTextMargin, scale);
}

void HelpDialog::paint(juce::Graphics& g) {
    const float s = scale;
    const float pw = static_cast<float>(panelWidth) * s;
    const float ph = static_cast<float>(panelHeight) * s;
    // This matches the centring in resized(), so the text view sits kTextMargin inside this panel,
    // give or take truncation.
    const juce::Rectangle<float> panel((static_cast<float>(getWidth()) - pw) / 2.0f,
                                       (static_cast<float>(getHeight()) - ph) / 2.0f, pw, ph);
    paintOverlayPanel(g, *this, panel, skinTable(this)[2]);
}

void HelpDialog::mouseDown(const juce::MouseEvent&) { closeCurrentOverlay(processor); }

bool HelpDialog::keyPressed(const juce::KeyPress& key) {
    return takeOverlayKey(key, {}, [this] { closeCurrentOverlay(processor); });
}
