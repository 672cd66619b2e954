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
