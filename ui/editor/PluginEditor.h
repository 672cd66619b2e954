// Base of the plug-in's editor window: the processor, the window's natural
// size in design units and its layout scale, and the two hooks through which
// the processor and the editor's own construction reach the window's layout
// and stored geometry.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

class PluginEditor : public juce::AudioProcessorEditor {
public:
    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    // Fixes the natural size, the resize limits and the window's first size.
    // Called once, by the concrete editor's constructor.
    virtual void finalizeLayout();

    // Writes the window's geometry and skin into xml: the processor's stored
    // "Editor" element, or the "Editor" element of a state being saved.
    virtual void addToState(juce::XmlElement* xml);

    void paint(juce::Graphics& g) override;
    void resized() override;

    PluginProcessor& processor;
    int naturalWidth = 0;     // window size in design units at scale 1
    int naturalHeight = 0;
    float layoutScale = 1.0f; // pixels per design unit

protected:
    // width / naturalWidth, or 1.0 while there is no natural width.
    float scaleForWidth(int width) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
