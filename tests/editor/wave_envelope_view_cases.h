// What the wave envelope view cases with and without a window share.
#pragma once

#include "ui/editors/ViewSupport.h"
#include "ui/editors/WaveEnvelopeView.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sv1test {
namespace {

constexpr int kViewW = 405, kViewH = 80;

inline WaveEnvelopeView::Settings settingsWith(int keyOff, int loop, bool loopOn, float time = 0.3f) {
    WaveEnvelopeView::Settings s;
    for (int k = 0; k < WaveEnvelopeView::kPoints; ++k) {
        s.levels[k] = k % 2 == 0 ? 0.9f - 0.05f * static_cast<float>(k) : 0.15f + 0.05f * static_cast<float>(k);
        s.times[k] = time;
    }
    s.keyOffPoint = keyOff;
    s.loopPoint = loop;
    s.loopOn = loopOn;
    return s;
}

struct ShownEnvelope {
    explicit ShownEnvelope(PluginProcessor& p, int part = 0) : view(p, part) {
        view.setBounds(0, 0, kViewW, kViewH);
        show(view);
    }
    juce::Image paint() { return view.createComponentSnapshot(view.getLocalBounds()); }
    // A view x in the middle of segment b, after a paint.
    float xOfSegment(int b) const {
        const int from = b == 0 ? 0 : view.marks[b - 1] + 1;
        return view.originX + view.pixelsPerStep * (static_cast<float>(from + view.marks[b]) / 2.0f + 0.5f);
    }
    WaveEnvelopeView view;
};

} // namespace
} // namespace sv1test
