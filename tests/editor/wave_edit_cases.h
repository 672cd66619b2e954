// What the wave edit cases with and without a window share.
#pragma once

#include "page_rig.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace sv1test {
namespace {

using Wave = std::vector<std::uint8_t>;

inline Wave waveOf(const std::uint8_t* bytes) { return Wave(bytes, bytes + dsp::kWaveBytes); }

struct ShownWaveEditor : ShownEditor {
    ShownWaveEditor() {
        e().showWaveEditPane(-1);
        settle();
        // A paint sets the view's insets, which map the pointer to samples.
        page().waveView.createComponentSnapshot(page().waveView.getLocalBounds());
    }
    WaveEditPane& page() { return e().waveEditPane; }
    Wave selected() { return waveOf(page().selectedWaveBytes()); }
    Wave userWave(int k) { return waveOf(p().kernel.synthData.wavetable.userWaves[k - 1]); }

    // The pointer position over sample index i at value v.
    juce::Point<float> at(int i, int v) {
        const WavetableView& view = page().waveView;
        const float w = static_cast<float>(view.getWidth()), h = static_cast<float>(view.getHeight());
        const float x = view.insetLeft + static_cast<float>(i) * (w - view.insetLeft - view.insetRight) / 127.0f;
        const float y =
            h - view.insetBottom - (static_cast<float>(v) + 128.0f) * (h - view.insetBottom - view.insetTop) / 256.0f;
        return {x + 0.5f, y - 0.5f};
    }
};

} // namespace
} // namespace sv1test
