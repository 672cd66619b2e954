#include "ui/editor/PluginEditor.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>

PluginEditor::PluginEditor(PluginProcessor& owner) : juce::AudioProcessorEditor(owner), processor(owner) {}

PluginEditor::~PluginEditor() = default;

void PluginEditor::finalizeLayout() {
    setResizable(true, true);
    if (naturalWidth >= 1 && naturalHeight >= 1) {
        auto* constrainer = getConstrainer();
        constrainer->setFixedAspectRatio(static_cast<double>(static_cast<float>(naturalWidth) / static_cast<float>(naturalHeight)));
        constrainer->setMinimumSize(std::max(1, static_cast<int>(naturalWidth * 0.5f)),
                                    std::max(1, static_cast<int>(naturalHeight * 0.5f)));
    }
    setBounds(getX(), getY(), naturalWidth, naturalHeight);
}

void PluginEditor::addToState(juce::XmlElement*) {}

void PluginEditor::paint(juce::Graphics&) {}

void PluginEditor::resized() { layoutScale = scaleForWidth(getWidth()); }

float PluginEditor::scaleForWidth(int width) const {
    return naturalWidth >= 1 ? static_cast<float>(width) / static_cast<float>(naturalWidth) : 1.0f;
}
