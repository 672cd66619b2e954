// What the toolkit's widgets and dialogs need from the editor window that
// holds them, and nothing more: the overlay slot, the skin, the slide of the
// page content, the message overlay and the controller-map table. The
// editor implements it; toolkit code reaches the window only through it, so
// the toolkit never depends on the editor or its pages.
//
// Threading: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce {
class AudioProcessor;
}
class EditorPane;

class EditorHost {
public:
    // The processor's open editor when it is a host, else null.
    static EditorHost* of(juce::AudioProcessor& processor);
    // The nearest host among component and its parents, else null.
    static const EditorHost* around(const juce::Component* component);

    // Puts overlay on screen over the window: takes the overlay in the slot
    // off, stores this one with the window's natural size as its design
    // size, lays the window out (which gives the overlay the whole window)
    // and adds the overlay as the topmost child.
    virtual void showOverlay(EditorPane& overlay) = 0;
    // Takes the overlay in the slot off and empties the slot; nothing when
    // the slot is empty.
    virtual void closeOverlay() = 0;

    // True while the window shows the green skin.
    virtual bool greenSkinShown() const = 0;
    virtual int windowHeight() const = 0;
    // Shifts the page content up by pixels (0 or negative) and lays it out.
    virtual void slidePages(int offsetPixels) = 0;

    // The window's shared message overlay: text with an OK button (okText
    // empty: none) and a Cancel button, answered through onClose.
    virtual void showMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText,
                             std::function<void(bool)> onClose) = 0;
    // The controller map changed: the page that lists it shows it again.
    virtual void controllerMapChanged() = 0;

protected:
    EditorHost() = default;
    ~EditorHost() = default;
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;
};
