/*
 * Small helpers for finding and setting host parameters by record and part, or by id.
 */
#include "ui/editor/ParameterWrites.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"

namespace parameterwrites {

juce::RangedAudioParameter* find(PluginProcessor& processor, int record, int part) {
    // The parameter id is composed from the record and the part by getFullParamName.
    return processor.parameters.getParameter(PluginProcessor::getFullParamName(record, part));
}

bool set(PluginProcessor& processor, const juce::String& id, float value) {
    juce::RangedAudioParameter* p = processor.parameters.getParameter(id);
    if (p == nullptr)
        return false;
    // setValueNotifyingHost takes a normalised value, 0 to 1.
    p->setValueNotifyingHost(value);
    return true;
}

int shownPart(PluginProcessor& processor) {
    const VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor);
    return editor != nullptr ? editor->currentPart : 0;
}

} // namespace parameterwrites
