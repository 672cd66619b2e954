#include "ui/editor/VelmoraASICEditor.h"

#include "plugin/PluginProcessor.h"

VelmoraASICEditor::VelmoraASICEditor(PluginProcessor& processor) : juce::AudioProcessorEditor(processor) {
    setSize(640, 400);
}

VelmoraASICEditor::~VelmoraASICEditor() = default;

void VelmoraASICEditor::paint(juce::Graphics& g) {
    g.fillAll(juce::Colour(0xff1b2a4a));
    g.setColour(juce::Colours::white);
    g.setFont(28.0f);
    g.drawText("Sorvane 1", getLocalBounds(), juce::Justification::centred);
}
