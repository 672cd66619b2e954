// What the param handler cases with and without a window share.
#pragma once

#include "plugin/Settings.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1Knob.h"
#include "widget_rig.h"

namespace sv1test {
namespace {

// A pane of one part holding one knob, inside the open editor.
struct KnobOnPane {
    KnobOnPane(VelmoraASICEditor& e, int part, int record)
        : pane(e.processor, part == 0 ? juce::String() : "_P" + juce::String(part)) {
        pane.addComponent(&knob, record, -1);
        pane.setBounds(100, 100, 200, 200);
        knob.setScaledBounds(10, 10, 65, 85, 1.0f);
        e.addAndMakeVisible(pane);
    }
    juce::Point<float> centre() const { return knob.getLocalBounds().getCentre().toFloat(); }
    void rightPress() {
        mouseDown(knob, centre(), true);
        mouseUp(knob, centre());
        runLoopUntil([] { return openMenu() != nullptr; });
    }
    EditorPane pane;
    SV1Knob knob{0, 0, 1};
};

inline void setMulti(PluginProcessor& p, bool on, int selectedInstrument) {
    param(p, "SelectedInstrument").setValueNotifyingHost(static_cast<float>(selectedInstrument - 1) / 7.0f);
    param(p, "MultiMode").setValueNotifyingHost(on ? 1.0f : 0.0f);
}

} // namespace
} // namespace sv1test
