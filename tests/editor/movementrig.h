// What the tests of the wave-envelope, LFO, instrument and multi pages share:
// a processor played block by block with its editor open and shown, the
// editor's tick run by the test, and host-side parameter writes.
#pragma once

#include "viewrig.h"

namespace sv1test {

struct PlayedEditor {
    PlayedEditor();

    VelmoraASICEditor& e() { return *editor; }
    PluginProcessor& p() { return rig.p; }
    // n editor ticks: parameter changes delivered to the panes, every
    // pane's timer hook run.
    void tick(int n = 1);
    // A host write of a normalised value, delivered by one tick.
    void set(const juce::String& id, float normalised);
    // A host write of a discrete record's step (or a continuous record's
    // normalised value) for a part, delivered by one tick.
    void setStep(int record, int part, float step);

    PlayRig rig;
    EditorPtr editor;
};

// Whether widget is one of page's children.
bool isChild(const juce::Component& page, const juce::Component& widget);

// The page's pixel at a design point.
juce::Colour pixelAtDesign(EditorPane& page, float x, float y);

// Colour c at alpha over the classic skin's page background.
juce::Colour onBackground(const tul::UXColor& c, float alpha);

// A mouse press and its release at the middle of c.
void pressMiddle(juce::Component& c);
void releaseMiddle(juce::Component& c);

} // namespace sv1test
