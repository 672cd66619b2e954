/*
 * Builds the envelope page that the filter and volume envelope pages share. The constructor sizes
 * the page, binds the envelope view to the five records it is given and routes the view's position
 * lookups through playPosition. bindStages places each stage's knob and modulation controls. On
 * each tick timerUpdate checks every voice's step and stage against the values from the last
 * repaint, and repaints the view only when one of them differs.
 */
#include "ui/pages/EnvelopePane.h"

#include "plugin/PluginProcessor.h"
#include "ui/pages/PagePlacement.h"

using pageplacement::placeAt;

namespace {

// The envelope view: two cells right of the left edge, just below the
// header, five cells less a gap wide and two cells less 20 high.
constexpr int kViewX = 190;
constexpr int kViewY = 60;
constexpr int kViewWidth = 405;
constexpr int kViewHeight = 150;

} // namespace

EnvelopePane::EnvelopePane(PluginProcessor& processor, int part, const char* pageTitle, bool amplifierEnvelope,
                           const int (&viewRecords)[5])
    : ParameterPane(processor, part),
      headerWidth(15 * cellWidth - gap),
      amplifier(amplifierEnvelope),
      title(pageTitle) {
    // Width is the header plus 35 and height is the header plus two control rows plus 30, in
    // design units.
    designWidth = headerWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
    // Captures this, so each per-voice lookup the view makes reads this page's part and this
    // page's choice of envelope.
    envelopeView.playPositionFunction = [this](int voice) { return playPosition(voice); };
    addAndMakeVisible(envelopeView);
    // The records are passed in the array's order, which the constructor's callers fill as attack,
    // decay, sustain, release, delay.
    envelopeView.attachEnvelopeParams(processor.parameters, viewRecords[0], viewRecords[1], viewRecords[2],
                                      viewRecords[3], viewRecords[4], idSuffix);
}

void EnvelopePane::bindStages(const Stage* stages, int count) {
    // The stage knobs sit directly below the header, and their modulation controls sit one cell
    // lower.
    const int row1 = headerY + headerHeight;
    const int row2 = row1 + cellHeight;
    for (int i = 0; i < count; ++i)
        placeAt(*this, *stages[i].knob, stages[i].record, -1, {stages[i].x, row1, knobWidth, cellHeight});
    // A stage's amount knob shares the stage's column and its source button sits one cell to the
    // right, so a stage takes two columns.
    for (int i = 0; i < count; ++i) {
        placeAt(*this, *stages[i].modAmount, stages[i].modAmountRecord, -1, {stages[i].x, row2, knobWidth, cellHeight});
        placeAt(*this, *stages[i].modSource, stages[i].modSourceRecord, -1,
                {stages[i].x + cellWidth, row2, knobWidth, cellHeight});
    }
}

// --- Layout and painting -------------------------------------------------------------

void EnvelopePane::resized() {
    // The base layout runs first, then the view gets its fixed design rectangle at the current
    // scale.
    EditorPane::resized();
    envelopeView.setScaledBounds(kViewX, kViewY, kViewWidth, kViewHeight, scale);
}

void EnvelopePane::paint(juce::Graphics& g) {
    const SectionHeader header[] = {{title, headerX, headerY, headerWidth}};
    paintPage(g, header);
}

// --- Hooks and play positions --------------------------------------------------------

void EnvelopePane::timerUpdate() {
    // With no parent the page is off screen. Nothing is read and the shown values keep their old
    // contents, so the first tick back compares against those.
    if (getParentComponent() == nullptr)
        return;
    bool moved = false;
    for (int v = 0; v < tul::kNumVoices; ++v) {
        const DSPKernel::Part::PlayPos p = playPosition(v);
        // The short-circuit only skips the comparison. The stores below still run for every voice,
        // so all shown values are current after the loop even when an early voice moved.
        moved = moved || p.step != shownSteps[v] || p.stage != shownStages[v];
        shownSteps[v] = p.step;
        shownStages[v] = p.stage;
    }
    if (moved)
        envelopeView.repaint();
}

DSPKernel::Part::PlayPos EnvelopePane::playPosition(int voice) const {
    // Step and stage -1 mark an idle voice, and the other fields are zero.
    constexpr DSPKernel::Part::PlayPos kSilent{-1, -1, 0, 0.0f, 0.0f};
    // Guards the index into the kernel's parts before it is used.
    if (part < 0 || part >= DSPKernel::kNumParts)
        return kSilent;
    const DSPKernel::Part& p = processor.kernel.parts[part];
    const DSPKernel::Part::PlayPos pos = amplifier ? p.ampEnvPlayPos(voice) : p.filterEnvPlayPos(voice);
    if (pos.stage < 0)
        return kSilent;
    // Only step, stage and level are passed on. The third and fifth fields are always zero here.
    return {pos.step, pos.stage, 0, pos.level, 0.0f};
}
