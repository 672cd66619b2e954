// The filter response view: the plot's axes, the response of the part's
// parameters mapped as the voice maps them, the newest sounding voice's live
// filter, and drags as one complete gesture per parameter and step.
// Cases that need a window; the others are in tests/panes/filter_view_test.cpp.
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

using namespace sv1test;

namespace {

struct ShownFilter {
    ShownFilter(PluginProcessor& p, int width = 482, int height = 255) : view(p.kernel, 0) {
        view.attachFilterParams(p.parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso, DSPParams::kSV1Revision,
                                {});
        view.setScaledBounds(0, 0, width, height, 1.0f);
        showInWindow(view);
    }
    FilterView::Plot plot() const {
        return FilterView::plotFor(static_cast<float>(view.getWidth()), static_cast<float>(view.getHeight()), 1.0f);
    }
    // The topmost pixel of column x inside the plot that the curve or its
    // fill coloured (both blue-ish; the grid is gray), or -1.
    int curveTop(int x) {
        const FilterView::Plot p = plot();
        const juce::Image image = view.createComponentSnapshot(view.getLocalBounds());
        for (int y = static_cast<int>(p.top); y < static_cast<int>(p.top + p.height); ++y) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getBlue() - c.getRed() > 25)
                return y;
        }
        return -1;
    }
    FilterView view;
};

// The response curve the view's filter model gives for a pitch and a
// mapped resonance.
std::vector<float> responseFor(float pitch, float resonance) {
    dsp::SV1Filter filter;
    filter.setMidiPitchAndNormReso(pitch, resonance);
    std::vector<float> curve(FilterView::kCurvePoints);
    filter.getLogResponseCurve(curve.data(), FilterView::kCurvePoints, 10.0f, 60000.0f);
    return curve;
}

std::vector<float> curveOf(const FilterView& view) {
    return {view.responseCurve, view.responseCurve + FilterView::kCurvePoints};
}

} // namespace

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
    EXPECT_EQ(curveOf(view), responseFor(dsp::filterPitchOfCutoff(view.cutoff),
                                         dsp::mappedResonance(view.resonance, view.revision)));
}
