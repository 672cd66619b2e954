/*
 * Builds one part's volume-envelope page on the shared envelope pane. It passes the four
 * amp-envelope parameters, with -1 in the fifth slot. Each stage's knob, modulation knob and
 * source popup are bound to their three parameters at that stage's column.
 */
#include "ui/pages/AmpEnvPane.h"

#include "synth/DSPParams.h"

namespace {

// The stage columns: five cells right of the envelope view's left edge, two
// cells per stage.
constexpr int kAttackX = 615;
constexpr int kStageStep = 85;

} // namespace

AmpEnvPane::AmpEnvPane(PluginProcessor& processor, int part)
    : EnvelopePane(processor, part, "VOLUME ENVELOPE", true,
                   {DSPParams::kAmpEnvAttack, DSPParams::kAmpEnvDecay, DSPParams::kAmpEnvSustain,
                    DSPParams::kAmpEnvRelease, -1}) {
    // The columns step by 170: attack at 615, decay at 785, sustain at 955 and release at 1125.
    const Stage stages[] = {
        {&attack, &attackMod, &attackModSource, DSPParams::kAmpEnvAttack, DSPParams::kAmpEnvAttackModAmount,
         DSPParams::kAmpEnvAttackModSource, kAttackX},
        {&decay, &decayMod, &decayModSource, DSPParams::kAmpEnvDecay, DSPParams::kAmpEnvDecayModAmount,
         DSPParams::kAmpEnvDecayModSource, kAttackX + 2 * kStageStep},
        {&sustain, &sustainMod, &sustainModSource, DSPParams::kAmpEnvSustain, DSPParams::kAmpEnvSustainModAmount,
         DSPParams::kAmpEnvSustainModSource, kAttackX + 4 * kStageStep},
        {&release, &releaseMod, &releaseModSource, DSPParams::kAmpEnvRelease, DSPParams::kAmpEnvReleaseModAmount,
         DSPParams::kAmpEnvReleaseModSource, kAttackX + 6 * kStageStep},
    };
    bindStages(stages, static_cast<int>(std::size(stages)));
}
