// The editor's overlay slot as the overlay dialogs (message, help, About,
// save dialog) use it: at most one overlay covers the window at a time, held
// in the editor's currentOverlay; putting one on screen first takes the one
// in the slot off (without telling it), and every close empties the slot.
// Overlays are members of the editor or its panes: showing and closing only
// add them to and remove them from the editor's children.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/uxdraw.h"

#include <functional>

class EditorPane;
class PluginProcessor;
class EditorHost;

// Puts overlay on screen over editor: lays it out, takes the overlay in the
// slot off, stores this one with the editor's natural size as its design
// size, lays the editor out (which gives the overlay the whole window) and
// adds the overlay as the topmost child. The overlay takes the keyboard
// focus (unless one of its children has it), so that its keys reach it.
void putOverlayOnScreen(EditorHost& editor, EditorPane& overlay);

// The same over the processor's open editor; false (nothing shown) when the
// processor has none.
bool putOverlayOnScreen(EditorPane& overlay);

// Takes the overlay in the open editor's slot off and empties the slot,
// whichever overlay it is; nothing without an open editor or an overlay.
void closeCurrentOverlay(PluginProcessor& processor);

// The keys of an overlay, for its keyPressed: Return runs its default
// action and Escape its cancel action; an empty action leaves the key to
// others. true when the key was taken.
bool takeOverlayKey(const juce::KeyPress& key, const std::function<void()>& defaultAction,
                    const std::function<void()>& cancelAction);

// An overlay's backdrop: the whole overlay dimmed (black at 30 %), the panel
// (pixels) filled with panelColour and outlined in grey.
void paintOverlayPanel(juce::Graphics& g, juce::Component& overlay, juce::Rectangle<float> panel,
                       const tul::UXColor& panelColour);
