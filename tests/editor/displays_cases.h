// What the displays cases with and without a window share.
#pragma once

#include "rig.h"
#include "synth/dsp.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <algorithm>
#include <cmath>

namespace sv1test {
namespace {

const juce::Colour kBlack(0xFF000000);

// The engine rate for the analyzer's axes, restored afterwards.
struct EngineRate {
    explicit EngineRate(double rate) : saved(dsp::dsp_sample_rate.load()) { dsp::dsp_sample_rate = rate; }
    ~EngineRate() { dsp::dsp_sample_rate = saved; }
    double saved;
};

// Whether any pixel of an area of an image passes a test.
template <typename Test>
inline bool anyIn(const juce::Image& image, juce::Rectangle<int> area, Test test) {
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(image.getPixelAt(x, y)))
                return true;
    return false;
}

} // namespace
} // namespace sv1test
