#include "ui/pages/AmpEnvPane.h"

namespace {

// The stage columns: five cells right of the envelope view's left edge, two
// cells per stage.
constexpr int kAttackX = 615;
constexpr int kStageStep = 85;

} // namespace

AmpEnvPane::AmpEnvPane(PluginProcessor& processor, int part)
    : EnvelopePane(processor, part, "VOLUME ENVELOPE", true, {163, 164, 165, 166, -1}) {
    const Stage stages[] = {
        {&attack, &attackMod, &attackModSource, 163, 168, 167, kAttackX},
        {&decay, &decayMod, &decayModSource, 164, 170, 169, kAttackX + 2 * kStageStep},
        {&sustain, &sustainMod, &sustainModSource, 165, 172, 171, kAttackX + 4 * kStageStep},
        {&release, &releaseMod, &releaseModSource, 166, 174, 173, kAttackX + 6 * kStageStep},
    };
    bindStages(stages, static_cast<int>(std::size(stages)));
}
