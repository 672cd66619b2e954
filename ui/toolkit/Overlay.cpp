/*
 * Shows, closes and paints overlays through the open editor's single overlay slot, and maps Return
 * and Escape onto an overlay's actions.
 */
#include "ui/toolkit/Overlay.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/EditorHost.h"
#include "ui/toolkit/EditorPane.h"

void putOverlayOnScreen(EditorHost& editor, EditorPane& overlay) {
    editor.showOverlay(overlay);
    // Return and Escape reach the overlay's keyPressed.
    overlay.setWantsKeyboardFocus(true);
    // Checking with children included keeps the focus on a child of the overlay that already holds
    // it, instead of pulling it to the overlay itself.
    if (!overlay.hasKeyboardFocus(true))
        overlay.grabKeyboardFocus();
}

bool putOverlayOnScreen(EditorPane& overlay) {
    EditorHost* editor = EditorHost::of(overlay.processor);
    // Null when the processor has no open editor, so the overlay is neither laid out nor added.
    if (editor == nullptr)
        return false;
    putOverlayOnScreen(*editor, overlay);
    return true;
}

void closeCurrentOverlay(PluginProcessor& processor) {
    if (EditorHost* editor = EditorHost::of(processor))
        editor->closeOverlay();
}

bool takeOverlayKey(const juce::KeyPress& key, const std::function<void()>& defaultAction,
                    const std::function<void()>& cancelAction) {
    const std::function<void()>* action = key == juce::KeyPress::returnKey   ? &defaultAction
                                          : key == juce::KeyPress::escapeKey ? &cancelAction
                                                                             : nullptr;
    // Any other key yields no action, and an empty std::function counts as none too, so the key
    // goes on to other components.
    if (action == nullptr || !*action)
        return false;
    (*action)();
    return true;
}

namespace {

constexpr tul::UXColor kDimming{0.0f, 0.0f, 0.0f, 0.3f};
const juce::Colour kPanelOutline(0xff666666);
constexpr float kOutlineThickness = 1.0f;

} // namespace

void paintOverlayPanel(juce::Graphics& g, juce::Component& overlay, juce::Rectangle<float> panel,
                       const tul::UXColor& panelColour) {
    tul::UXDrawContext ctx(g, overlay);
    // The dimming goes down first so the panel fill painted over it stays undimmed, and the
    // outline last so the fill cannot cover it.
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(overlay.getWidth()), static_cast<float>(overlay.getHeight())},
                 kDimming);
    ctx.fillRect({panel.getX(), panel.getY(), panel.getWidth(), panel.getHeight()}, panelColour);
    g.setColour(kPanelOutline);
    g.drawRect(panel, kOutlineThickness);
}
