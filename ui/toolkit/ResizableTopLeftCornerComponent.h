// The grip in the editor's top-left corner, and the slide handle.
//
// The grip resizes its target through a bounds constrainer while the target
// keeps its top-left position: dragging up or left makes it larger. The
// slide handle shifts the editor's page content up through the editor's
// host interface; the editor builds one but never shows it.
//
// Threading: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorHost;

class ResizableTopLeftCornerComponent : public juce::Component {
public:
    // constrainer may be null: the target's positioner, or else its bounds,
    // take the new size directly.
    ResizableTopLeftCornerComponent(juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer);
    ~ResizableTopLeftCornerComponent() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The triangle above the bottom-left to top-right diagonal and a band of
    // a quarter of the height below it.
    bool hitTest(int x, int y) override;

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::ComponentBoundsConstrainer* constrainer;
    juce::Rectangle<int> startBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ResizableTopLeftCornerComponent)
};

class SlideHandle : public juce::Component {
public:
    explicit SlideHandle(EditorHost& editor);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    float offset = 0.0f; // pixels, 0 or negative
    float lastY = 0.0f;
    EditorHost& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SlideHandle)
};
