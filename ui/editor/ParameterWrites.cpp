#include "ui/editor/ParameterWrites.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"

namespace parameterwrites {

juce::RangedAudioParameter* find(PluginProcessor& processor, int record, int part) {
    return processor.parameters.getParameter(PluginProcessor::getFullParamName(record, part));
}

bool set(PluginProcessor& processor, const juce::String& id, float value) {
    juce::RangedAudioParameter* p = processor.parameters.getParameter(id);
    if (p == nullptr)
        return false;
    p->setValueNotifyingHost(value);
    return true;
}

float normalised(int record, float tableValue) {
    const int n = record >= 0 && record < DSPParams::kNumInfos ? DSPParams::Infos[record].numValues : 0;
    return n >= 2 ? tableValue / static_cast<float>(n - 1) : tableValue;
}

float normalisedDefault(int record) {
    if (record < 0 || record >= DSPParams::kNumInfos)
        return 0.0f;
    return normalised(record, DSPParams::Infos[record].defaultValue);
}

int shownPart(PluginProcessor& processor) {
    const VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor);
    return editor != nullptr ? editor->currentPart : 0;
}

} // namespace parameterwrites
