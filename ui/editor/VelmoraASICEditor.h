// The plug-in's editor window.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

class VelmoraASICEditor : public juce::AudioProcessorEditor {
public:
    explicit VelmoraASICEditor(PluginProcessor& processor);
    ~VelmoraASICEditor() override;

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraASICEditor)
};
