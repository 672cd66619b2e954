// Base of the plug-in's editor window: the processor, the computer-keyboard
// note input, the window's natural size in design units and its layout
// scale, the top-left resize grip, and the two hooks through which the
// editor's construction and the processor reach the window's layout and
// stored geometry.
//
// Threading: message thread, except addToState (see VelmoraASICEditor).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/toolkit/ResizableTopLeftCornerComponent.h"
#include "ui/toolkit/VirtualKeyboard.h"

#include <memory>

class PluginProcessor;

// The editor's bounds constrainer: besides its aspect ratio and size limits,
// a drag of either corner keeps the whole window inside the user area of the
// display it is on, with the window's top-left corner where it is (the
// largest size that fits, when the pointer goes further). Resizes the host
// makes are left to the host.
class WindowBoundsConstrainer : public juce::ComponentBoundsConstrainer {
public:
    explicit WindowBoundsConstrainer(juce::Component& editor);

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

    // The largest editor size of w x h's proportions (w x h itself when it
    // fits) that leaves the editor's window inside the display's user area,
    // the window's top-left corner staying where it is. Off screen: the
    // main display's user area, wherever the host will put the window.
    juce::Point<int> fitOnDisplay(int w, int h) const;

private:
    juce::Component& editor;
};

class PluginEditor : public juce::AudioProcessorEditor, public juce::AudioProcessorValueTreeState::Listener {
public:
    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    // Makes the window resizable, locks its aspect ratio and minimum size to
    // the natural size, and gives it the natural size. Called once, by the
    // concrete editor's constructor.
    virtual void finalizeLayout();

    // Writes the window's geometry and skin into xml: the processor's stored
    // "Editor" element, or the "Editor" element of a state being saved. The
    // base writes nothing.
    virtual void addToState(juce::XmlElement* xml);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The window's scale stays within these, whoever sizes it: below half
    // size nothing is legible, and far beyond any display the window's
    // backing image alone would take hundreds of megabytes.
    static constexpr float kMinimumScale = 0.5f;
    static constexpr float kMaximumScale = 4.0f;

    PluginProcessor& processor;
    WindowBoundsConstrainer windowConstrainer{*this};
    VirtualKeyboard keyboard;
    int naturalWidth = 0; // window size in design units at scale 1
    int naturalHeight = 0;
    float layoutScale = 1.0f; // pixels per design unit
    std::unique_ptr<ResizableTopLeftCornerComponent> topLeftResizer;

protected:
    // width / naturalWidth, or 1.0 while there is no natural width.
    float scaleForWidth(int width) const;
    // Resizable by the host and both corners, at the natural size's aspect
    // ratio, between kMinimumScale and kMaximumScale times the natural size.
    void lockAspectAndLimits();
    int minimumWidth() const;
    int minimumHeight() const;
    int maximumWidth() const;
    int maximumHeight() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
