/*
 * Makes the filter envelope page from the shared envelope page. It passes the title, the filter
 * choice and the five view records in attack, decay, sustain, release, delay order. It then lists
 * the five stages with their records and columns and hands them to bindStages, which does all the
 * placing.
 */
#include "ui/pages/FilterEnvPane.h"

#include "synth/DSPParams.h"

namespace {

// The stage columns: delay at the left edge, the other four stages five
// cells right of the envelope view's left edge, one cell apart.
constexpr int kDelayX = 20;
// Stage columns go 2 × 85 apart from attack. That gives attack 615, decay 785, sustain 955 and
// release 1125, while delay stays at 20.
constexpr int kFilterEnvAttackX = 615;
constexpr int kFilterEnvStageStep = 85;

} // namespace

FilterEnvPane::FilterEnvPane(PluginProcessor& processor, int part)
    : EnvelopePane(processor, part, "FILTER ENVELOPE", false,
                   {DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay, DSPParams::kFilterEnvSustain,
                    DSPParams::kFilterEnvRelease, DSPParams::kFilterEnvDelay}) {
    // Delay is listed first, so bindStages binds its knob, amount and source before those of the
    // other stages.
    const Stage stages[] = {
        {&delay, &delayMod, &delayModSource, DSPParams::kFilterEnvDelay, DSPParams::kFilterEnvDelayModAmount,
         DSPParams::kFilterEnvDelayModSource, kDelayX},
        {&attack, &attackMod, &attackModSource, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvAttackModAmount,
         DSPParams::kFilterEnvAttackModSource, kFilterEnvAttackX},
        {&decay, &decayMod, &decayModSource, DSPParams::kFilterEnvDecay, DSPParams::kFilterEnvDecayModAmount,
         DSPParams::kFilterEnvDecayModSource, kFilterEnvAttackX + 2 * kFilterEnvStageStep},
        {&sustain, &sustainMod, &sustainModSource, DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvSustainModAmount,
         DSPParams::kFilterEnvSustainModSource, kFilterEnvAttackX + 4 * kFilterEnvStageStep},
        {&release, &releaseMod, &releaseModSource, DSPParams::kFilterEnvRelease, DSPParams::kFilterEnvReleaseModAmount,
         DSPParams::kFilterEnvReleaseModSource, kFilterEnvAttackX + 6 * kFilterEnvStageStep},
    };
    // The count comes from the array itself (5 here), so adding or dropping a stage needs no other
    // change.
    bindStages(stages, static_cast<int>(std::size(stages)));
}
