// What the envelope view cases with and without a window share.
#pragma once

#include "synth/DSPParams.h"
#include "ui/editors/EnvelopeView.h"
#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <algorithm>
#include <cmath>

namespace sv1test {
namespace {

// The five envelope values in the order setEnvelope writes them; delay is used only when the
// prefix is the filter envelope's.
struct Values {
    float attack, decay, sustain, release, delay;
};

// Each ID is the prefix followed by the stage name, so the default prefix gives "FilterEnvAttack",
// "FilterEnvDecay" and so on. Delay is written only when the prefix equals "FilterEnv" exactly;
// for any other prefix v.delay is ignored.
inline void setEnvelope(PluginProcessor& p, const Values& v, const char* prefix = "FilterEnv") {
    const juce::String pre(prefix);
    setValue(p, (pre + "Attack").toRawUTF8(), v.attack);
    setValue(p, (pre + "Decay").toRawUTF8(), v.decay);
    setValue(p, (pre + "Sustain").toRawUTF8(), v.sustain);
    setValue(p, (pre + "Release").toRawUTF8(), v.release);
    if (pre == "FilterEnv")
        setValue(p, "FilterEnvDelay", v.delay);
}

// A filter-envelope view of part 0, 405 x 150 at scale 1, shown and
// painted once.
struct ShownView {
    explicit ShownView(PluginProcessor& p, float scale = 1.0f) {
        // Binds the view to the filter envelope's five parameters of the processor's tree; the
        // final argument is left empty.
        view.attachEnvelopeParams(p.parameters, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay,
                                  DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvRelease,
                                  DSPParams::kFilterEnvDelay, {});
        view.setScaledBounds(0, 0, 405, 150, scale);
        show(view);
        // Painting once here means every case starts from a view that has already drawn at least
        // one frame.
        paint();
    }
    void paint() { view.createComponentSnapshot(view.getLocalBounds()); }
    // Curve-area coordinates to view pixels.
    juce::Point<int> pixel(float x, float y) const {
        // The margins move a curve-area point into view coordinates, and the sums are truncated
        // toward zero, not rounded.
        return {static_cast<int>(view.marginLeft + x), static_cast<int>(view.marginTop + y)};
    }
    // The curve area's height is the view's height minus both vertical margins.
    float areaHeight() const { return static_cast<float>(view.getHeight()) - view.marginTop - view.marginBottom; }
    EnvelopeView view;
};

} // namespace
} // namespace sv1test
