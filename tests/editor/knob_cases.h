// What the knob cases with and without a window share.
#pragma once

#include "BinaryData.h"
#include "allocation_counter.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"
#include "widget_rig.h"

#include <cmath>
#include <thread>

namespace sv1test {
namespace {

// A pane of part 0 inside the open editor, holding one control.
struct Hosted {
    Hosted(VelmoraASICEditor& e, GenComponent& widget, int record, int w, int h) : pane(e.processor, {}) {
        pane.addComponent(&widget, record, -1);
        pane.setBounds(100, 100, 400, 400);
        widget.setScaledBounds(20, 20, w, h, 1.0f);
        e.addAndMakeVisible(pane);
    }
    EditorPane pane;
};

// A vertical drag of dy pixels (up is negative) from the widget's centre, in
// steps, calling step() after each.
template <typename Step>
inline void drag(juce::Component& c, float dy, int steps, Step step) {
    const juce::Point<float> start = c.getLocalBounds().getCentre().toFloat();
    mouseDown(c, start);
    for (int i = 1; i <= steps; ++i) {
        mouseDrag(c, start.translated(0.0f, dy * static_cast<float>(i) / static_cast<float>(steps)));
        step();
    }
    mouseUp(c, start.translated(0.0f, dy));
}

} // namespace
} // namespace sv1test
