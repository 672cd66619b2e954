// The filter response view: the plot's axes, the response of the part's
// parameters mapped as the voice maps them, the newest sounding voice's live
// filter, and drags as one complete gesture per parameter and step.
// Cases that need a window; the others are in tests/panes/filter_view_test.cpp.
#include "filter_view_cases.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

using namespace sv1test;

TEST_F(EditorTest, FilterViewDragsCutoffAcrossAndResonanceUpAndDown) {
    const auto p = std::make_unique<PluginProcessor>();
    setValue(*p, "FilterFreq", 1.0f);
    setValue(*p, "FilterReso", 0.2f);
    ShownFilter shown(*p);
    FilterView& view = shown.view;
    GestureLog log(*p, {"FilterFreq", "FilterReso"});
    const std::vector<std::string> cutoffGesture{"begin FilterFreq", "value FilterFreq", "end FilterFreq"};
    const std::vector<std::string> resonanceGesture{"begin FilterReso", "value FilterReso", "end FilterReso"};

    // A drag left over the whole width: 1.3 of the range, stopping at 0.
    mouseDown(view, {481.0f, 100.0f});
    mouseDrag(view, {0.0f, 100.0f});
    EXPECT_EQ(valueOf(*p, "FilterFreq"), 0.0f);
    EXPECT_EQ(log.take(), cutoffGesture);
    // Up raises the resonance; the cutoff, already at 0, sends nothing.
    mouseDrag(view, {-10.0f, 50.0f});
    EXPECT_NEAR(valueOf(*p, "FilterReso"), 0.2f + 1.3f * 50.0f / 255.0f, 1e-6f);
    EXPECT_EQ(log.take(), resonanceGesture);
    // Steps add up: two of 20 pixels right.
    mouseDrag(view, {10.0f, 50.0f});
    mouseDrag(view, {30.0f, 50.0f});
    EXPECT_NEAR(valueOf(*p, "FilterFreq"), 1.3f * 40.0f / 482.0f, 1e-6f);
    EXPECT_EQ(log.take().size(), 6u);
    mouseUp(view, {30.0f, 50.0f});
    EXPECT_TRUE(log.take().empty());
    // The curve shows the mirrors at the next update.
    view.update();
    EXPECT_EQ(curveOf(view),
              responseFor(dsp::filterPitchOfCutoff(view.cutoff), dsp::mappedResonance(view.resonance, view.revision)));
}
