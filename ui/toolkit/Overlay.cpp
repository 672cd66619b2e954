#include "ui/toolkit/Overlay.h"

#include "ui/editor/VelmoraASICEditor.h"

void putOverlayOnScreen(VelmoraASICEditor& editor, EditorPane& overlay) {
    overlay.resized();
    if (editor.currentOverlay != nullptr)
        editor.removeChildComponent(editor.currentOverlay);
    editor.currentOverlay = &overlay;
    overlay.designWidth = editor.naturalWidth;
    overlay.designHeight = editor.naturalHeight;
    editor.resized();
    overlay.setVisible(true);
    editor.addChildComponent(overlay);
    overlay.setWantsKeyboardFocus(true);
    if (!overlay.hasKeyboardFocus(true))
        overlay.grabKeyboardFocus();
}

bool putOverlayOnScreen(EditorPane& overlay) {
    VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(overlay.processor);
    if (editor == nullptr)
        return false;
    putOverlayOnScreen(*editor, overlay);
    return true;
}

void closeCurrentOverlay(PluginProcessor& processor) {
    VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor);
    if (editor == nullptr || editor->currentOverlay == nullptr)
        return;
    editor->removeChildComponent(editor->currentOverlay);
    editor->currentOverlay = nullptr;
}

bool takeOverlayKey(const juce::KeyPress& key, const std::function<void()>& defaultAction,
                    const std::function<void()>& cancelAction) {
    const std::function<void()>* action = key == juce::KeyPress::returnKey   ? &defaultAction
                                          : key == juce::KeyPress::escapeKey ? &cancelAction
                                                                             : nullptr;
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
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(overlay.getWidth()), static_cast<float>(overlay.getHeight())}, kDimming);
    ctx.fillRect({panel.getX(), panel.getY(), panel.getWidth(), panel.getHeight()}, panelColour);
    g.setColour(kPanelOutline);
    g.drawRect(panel, kOutlineThickness);
}
