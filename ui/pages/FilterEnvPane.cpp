#include "ui/pages/FilterEnvPane.h"

#include "synth/DSPParams.h"

namespace {

// The stage columns: delay at the left edge, the other four stages five
// cells right of the envelope view's left edge, one cell apart.
constexpr int kDelayX = 20;
constexpr int kAttackX = 615;
constexpr int kStageStep = 85;

} // namespace

FilterEnvPane::FilterEnvPane(PluginProcessor& processor, int part)
    : EnvelopePane(processor, part, "FILTER ENVELOPE", false,
                   {DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay, DSPParams::kFilterEnvSustain,
                    DSPParams::kFilterEnvRelease, DSPParams::kFilterEnvDelay}) {
    const Stage stages[] = {
        {&delay, &delayMod, &delayModSource, DSPParams::kFilterEnvDelay, DSPParams::kFilterEnvDelayModAmount,
         DSPParams::kFilterEnvDelayModSource, kDelayX},
        {&attack, &attackMod, &attackModSource, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvAttackModAmount,
         DSPParams::kFilterEnvAttackModSource, kAttackX},
        {&decay, &decayMod, &decayModSource, DSPParams::kFilterEnvDecay, DSPParams::kFilterEnvDecayModAmount,
         DSPParams::kFilterEnvDecayModSource, kAttackX + 2 * kStageStep},
        {&sustain, &sustainMod, &sustainModSource, DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvSustainModAmount,
         DSPParams::kFilterEnvSustainModSource, kAttackX + 4 * kStageStep},
        {&release, &releaseMod, &releaseModSource, DSPParams::kFilterEnvRelease, DSPParams::kFilterEnvReleaseModAmount,
         DSPParams::kFilterEnvReleaseModSource, kAttackX + 6 * kStageStep},
    };
    bindStages(stages, static_cast<int>(std::size(stages)));
}
