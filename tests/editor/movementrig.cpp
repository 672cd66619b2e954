#include "movementrig.h"

namespace sv1test {

PlayedEditor::PlayedEditor() : editor(openEditor(rig.p)) {
    showInWindow(*editor);
    tick(); // the first values the editor posted when it opened
}

void PlayedEditor::tick(int n) {
    for (int i = 0; i < n; ++i)
        editor->timerCallback();
}

void PlayedEditor::set(const juce::String& id, float normalised) {
    param(rig.p, id).setValueNotifyingHost(normalised);
    tick();
}

void PlayedEditor::setStep(int record, int part, float step) {
    rig.set(record, part, step);
    tick();
}

bool isChild(const juce::Component& page, const juce::Component& widget) {
    return widget.getParentComponent() == &page;
}

} // namespace sv1test
