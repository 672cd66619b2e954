/*
 * Opens and shows an editor on a PlayRig's processor and runs the editor's timer by hand, so a
 * host write reaches the panes only on an explicit tick. Also reads page pixels at design
 * coordinates and composites colours for comparison.
 */
#include "movementrig.h"

#include "ui/toolkit/SV1LookAndFeel.h"

namespace sv1test {

PlayedEditor::PlayedEditor() : editor(openEditor(rig.p)) {
    show(*editor);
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

juce::Colour pixelAtDesign(EditorPane& page, float x, float y) {
    // Design coordinates are scaled and truncated: at scale 1.5, (10, 7) reads pixel (15, 10).
    return pixelAt(page, static_cast<int>(x * page.scale), static_cast<int>(y * page.scale));
}

juce::Colour onBackground(const tul::UXColor& c, float alpha) {
    // The expected colour is c at this alpha drawn over entry 2 of NormalSV1Colors.
    return drawn(NormalSV1Colors[2]).overlaidWith(drawn({c.r, c.g, c.b, alpha}));
}

void pressMiddle(juce::Component& c) { mouseDown(c, c.getLocalBounds().getCentre().toFloat()); }

void releaseMiddle(juce::Component& c) { mouseUp(c, c.getLocalBounds().getCentre().toFloat()); }

} // namespace sv1test
