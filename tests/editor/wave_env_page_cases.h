// What the wave env page cases with and without a window share.
#pragma once

#include "movementrig.h"
#include "synth/DSPParams.h"
#include "ui/editors/WaveEnvPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace sv1test {
namespace {

// Sets the loop of part's envelope as a host does.
inline void setLoop(PlayedEditor& w, int part, int keyOff, int loopPoint, bool loopOn) {
    w.rig.set(DSPParams::kOsc1WaveEnvKeyOffPt, part, static_cast<float>(keyOff));
    w.rig.set(DSPParams::kOsc1WaveEnvLoopPt, part, static_cast<float>(loopPoint));
    w.rig.set(DSPParams::kOsc1WaveEnvLoopMode, part, loopOn ? 1.0f : 0.0f);
    w.tick();
}

} // namespace
} // namespace sv1test
