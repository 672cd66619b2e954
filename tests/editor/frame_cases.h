// What the frame cases with and without a window share.
#pragma once

#include "browser_rig.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

namespace sv1test {
namespace {

// Sets a parameter as a host does and lets the editor deliver it.
inline void setPlain(ShownEditor& w, const juce::String& id, float plain) {
    juce::RangedAudioParameter& p = param(w.p(), id);
    p.setValueNotifyingHost(p.convertTo0to1(plain));
    w.settle();
}

inline bool shows(juce::Component& parent, juce::Component& child) {
    return child.getParentComponent() == &parent && child.isVisible();
}

} // namespace
} // namespace sv1test
