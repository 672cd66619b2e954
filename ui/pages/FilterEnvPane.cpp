#include "ui/pages/FilterEnvPane.h"

namespace {

// The stage columns: delay at the left edge, the other four stages five
// cells right of the envelope view's left edge, one cell apart.
constexpr int kDelayX = 20;
constexpr int kAttackX = 615;
constexpr int kStageStep = 85;

} // namespace

FilterEnvPane::FilterEnvPane(PluginProcessor& processor, int part)
    : EnvelopePane(processor, part, "FILTER ENVELOPE", false, {146, 147, 148, 149, 145}) {
    const Stage stages[] = {
        {&delay, &delayMod, &delayModSource, 145, 151, 150, kDelayX},
        {&attack, &attackMod, &attackModSource, 146, 153, 152, kAttackX},
        {&decay, &decayMod, &decayModSource, 147, 155, 154, kAttackX + 2 * kStageStep},
        {&sustain, &sustainMod, &sustainModSource, 148, 157, 156, kAttackX + 4 * kStageStep},
        {&release, &releaseMod, &releaseModSource, 149, 159, 158, kAttackX + 6 * kStageStep},
    };
    bindStages(stages, static_cast<int>(std::size(stages)));
}
