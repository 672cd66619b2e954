// What the filter view cases with and without a window share.
#pragma once

#include "synth/DSPParams.h"
#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <cmath>

namespace sv1test {
namespace {

// The response curve the view's filter model gives for a pitch and a
// mapped resonance.
inline std::vector<float> responseFor(float pitch, float resonance) {
    dsp::SV1Filter filter;
    filter.setMidiPitchAndNormReso(pitch, resonance);
    std::vector<float> curve(FilterView::kCurvePoints);
    filter.getLogResponseCurve(curve.data(), FilterView::kCurvePoints, 10.0f, 60000.0f);
    return curve;
}

inline std::vector<float> curveOf(const FilterView& view) {
    return {view.responseCurve, view.responseCurve + FilterView::kCurvePoints};
}

struct ShownFilter {
    ShownFilter(PluginProcessor& p, int width = 482, int height = 255) : view(p.kernel, 0) {
        view.attachFilterParams(p.parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso, DSPParams::kSV1Revision,
                                {});
        view.setScaledBounds(0, 0, width, height, 1.0f);
        show(view);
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

} // namespace
} // namespace sv1test
