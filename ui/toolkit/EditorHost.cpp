/*
 * Finds the host from a processor through its active editor, or from a widget by walking up to the
 * nearest ancestor that implements it.
 */
#include "ui/toolkit/EditorHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

EditorHost* EditorHost::of(juce::AudioProcessor& processor) {
    return dynamic_cast<EditorHost*>(processor.getActiveEditor());
}

const EditorHost* EditorHost::around(const juce::Component* component) {
    for (const juce::Component* c = component; c != nullptr; c = c->getParentComponent())
        if (const auto* host = dynamic_cast<const EditorHost*>(c))
            return host;
    return nullptr;
}
