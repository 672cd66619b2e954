/*
 * Builds the LFO page of one part. The constructor works out the grid geometry, binds each control
 * to its parameter at design coordinates, and records the full ids of the two clocked switches.
 * resized places the two unbound LEDs by the page scale. parameterChanged swaps a rate knob and
 * its ratio button when the matching clocked switch changes. timerUpdate reads the LFO outputs on
 * each tick and repaints only the LEDs whose brightness changed.
 */
#include "ui/pages/LfosPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"

#include <algorithm>

using pageplacement::bindAt;
using pageplacement::topForBottom;

namespace {

// Each LED sits at its rate knob's top right corner: 15 units in from the
// knob's right edge, 5 above the lower row, 20 square.
constexpr int kLedInFromRight = 15;
constexpr int kLedAbove = 5;
constexpr int kLedSize = 20;

// An LFO value is half the LFO's 16-bit output.
constexpr float kLfoValueRange = 32768.0f;

} // namespace

LfosPane::LfosPane(PluginProcessor& p, int partNumber)
    : ParameterPane(p, partNumber),
      lfo1ShapeSelector(DSPParams::kLfo1Waveform, false),
      lfo1GlobalSelector(DSPParams::kLfo1Sync, true),
      lfo1ClockedSelector(DSPParams::kLfo1Clocked, true),
      lfo2ShapeSelector(DSPParams::kLfo2Waveform, false),
      lfo2ClockedSelector(DSPParams::kLfo2Clocked, true) {
    // Geometry from the grid: the LFO 1 header over 10 cells, LFO 2's over
    // 4 starting 11 cells + 20 in; an upper and a lower row of controls; the
    // LFO 1 envelope and modulation groups 1.5 cells further each.
    lfo1HeaderX = margin;
    lfo2HeaderX = 11 * cellWidth + 20;
    headerY = margin;
    lfo1HeaderWidth = 10 * cellWidth - gap;
    lfo2HeaderWidth = 4 * cellWidth - gap;
    // The LFO 2 header ends at 11 cells + 20 + 4 cells - gap = 15 cells - gap + 20, so this width
    // leaves 15 units to its right.
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
    const int upperRow = headerHeight + 20;
    const int lowerRow = upperRow + cellHeight;
    const int rowsBottom = lowerRow + cellHeight;
    // Each group starts 1.5 cells after the last column of the previous group, leaving half a cell
    // between groups.
    const int groupStep = 3 * cellWidth / 2;
    const int c0 = margin, c1 = c0 + cellWidth, c2 = c1 + cellWidth, c3 = c2 + cellWidth;
    const int c4 = c3 + groupStep, c5 = c4 + cellWidth;
    const int c6 = c5 + groupStep, c7 = c6 + cellWidth, c8 = c7 + cellWidth;
    const int d0 = lfo2HeaderX, d1 = d0 + cellWidth, d2 = d1 + cellWidth, d3 = d2 + cellWidth;
    const int w = knobWidth, h = cellHeight;
    // The LED's left edge is 15 units in from the knob's right edge, so its 20-unit square
    // overhangs the knob by 5 units.
    ledX[0] = c0 + w - kLedInFromRight;
    ledX[1] = d0 + w - kLedInFromRight;
    // The LED's top is 5 units above the lower row, so the square reaches 15 units down into the
    // rate knob's cell.
    ledY = lowerRow - kLedAbove;

    bindAt(*this, lfo1RateKnob, DSPParams::kLfo1Speed, -1, {c0, lowerRow, w, h});
    addAndMakeVisible(led1);
    bindAt(*this, lfo1ClockedSelector, DSPParams::kLfo1Clocked, -1,
           {c0, topForBottom(lfo1ClockedSelector, w, lowerRow), w, -1});
    bindAt(*this, lfo1RatioButton, DSPParams::kLfo1Ratio, -1, {c0, lowerRow, w, h});
    // The ratio button shares the rate knob's rectangle. Taking it off the page right after
    // binding leaves only the knob there until parameterChanged reports a clocked switch.
    removeChildComponent(&lfo1RatioButton);
    bindAt(*this, lfo1SymmetryKnob, DSPParams::kLfo1Symmetry, -1, {c2, lowerRow, w, h});
    bindAt(*this, lfo1HumanizeKnob, DSPParams::kLfo1Humanize, -1, {c2, upperRow, w, h});
    bindAt(*this, lfo1ShapeSelector, DSPParams::kLfo1Waveform, -1,
           {c1, topForBottom(lfo1ShapeSelector, w, rowsBottom), w, -1});
    bindAt(*this, lfo1GlobalSelector, DSPParams::kLfo1Sync, -1,
           {c3, topForBottom(lfo1GlobalSelector, w, rowsBottom), w, -1});
    bindAt(*this, lfo1DelayKnob, DSPParams::kLfo1Delay, -1, {c4, upperRow, w, h});
    bindAt(*this, lfo1AttackKnob, DSPParams::kLfo1Attack, -1, {c4, lowerRow, w, h});
    bindAt(*this, lfo1DecayKnob, DSPParams::kLfo1Decay, -1, {c5, lowerRow, w, h});
    bindAt(*this, lfo1RateModSourceButton, DSPParams::kLfo1RateModSource, -1, {c7, lowerRow, w, h});
    bindAt(*this, lfo1RateModAmountKnob, DSPParams::kLfo1RateModAmount, -1, {c6, lowerRow, w, h});
    bindAt(*this, lfo1LevelModSourceButton, DSPParams::kLfo1LevelModSource, -1, {c8, lowerRow, w, h});
    bindAt(*this, lfo2RateKnob, DSPParams::kLfo2Speed, -1, {d0, lowerRow, w, h});
    addAndMakeVisible(led2);
    bindAt(*this, lfo2ClockedSelector, DSPParams::kLfo2Clocked, -1,
           {d0, topForBottom(lfo2ClockedSelector, w, lowerRow), w, -1});
    bindAt(*this, lfo2RatioButton, DSPParams::kLfo2Ratio, -1, {d0, lowerRow, w, h});
    removeChildComponent(&lfo2RatioButton);
    bindAt(*this, lfo2SymmetryKnob, DSPParams::kLfo2Symmetry, -1, {d2, lowerRow, w, h});
    bindAt(*this, lfo2HumanizeKnob, DSPParams::kLfo2Humanize, -1, {d2, upperRow, w, h});
    bindAt(*this, lfo2ShapeSelector, DSPParams::kLfo2Waveform, -1,
           {d1, topForBottom(lfo2ShapeSelector, w, rowsBottom), w, -1});
    bindAt(*this, lfo2PhaseShiftKnob, DSPParams::kLfo2PhaseShift, -1, {d3, lowerRow, w, h});

    // The ids carry this part's suffix, so the same switches on other parts never match in
    // parameterChanged.
    lfo1ClockedId = PluginProcessor::getFullParamName(DSPParams::kLfo1Clocked, part);
    lfo2ClockedId = PluginProcessor::getFullParamName(DSPParams::kLfo2Clocked, part);
}

LfosPane::~LfosPane() = default;

// --- Layout and painting ---------------------------------------------------------

void LfosPane::resized() {
    // The LEDs were added directly, not through bindAt, so their design rectangles are scaled by
    // hand. For example, at scale 1.5 the 20-unit square becomes 30 pixels, with each value
    // truncated toward zero.
    EditorPane::resized();
    const float s = scale;
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    SV1DimmableLED* leds[] = {&led1, &led2};
    for (int i = 0; i < 2; ++i) {
        // The LED draws at the same scale as its bounds.
        leds[i]->layoutScale = s;
        leds[i]->setBounds(scaled(ledX[i]), scaled(ledY), scaled(kLedSize), scaled(kLedSize));
    }
}

void LfosPane::paint(juce::Graphics& g) {
    const SectionHeader headers[] = {{"LFO 1", lfo1HeaderX, headerY, lfo1HeaderWidth},
                                     {"LFO 2", lfo2HeaderX, headerY, lfo2HeaderWidth}};
    paintPage(g, headers);
}

// --- Hooks the editor calls ------------------------------------------------------

void LfosPane::parameterChanged(const juce::String& id, float value) {
    // Any switch value above 0 counts as clocked.
    if (id == lfo1ClockedId)
        showRateControl(lfo1RateKnob, lfo1RatioButton, value > 0.0f);
    else if (id == lfo2ClockedId)
        showRateControl(lfo2RateKnob, lfo2RatioButton, value > 0.0f);
}

void LfosPane::showRateControl(SV1Knob& rateKnob, SV1PopupButton& ratioButton, bool clocked) {
    // Exactly one control of each pair is shown: the knob while free-running, the ratio button
    // while clocked.
    pageplacement::showChild(*this, rateKnob, !clocked);
    pageplacement::showChild(*this, ratioButton, clocked);
}

float LfosPane::brightnessOf(int lfoValue) {
    // Worked values: -16384 gives -0.5 + 0.5 = 0; 0 gives 0.5; 16383 gives about 0.99997. The
    // clamp keeps any value outside that range between 0 and 1.
    return std::clamp(static_cast<float>(lfoValue) / kLfoValueRange + 0.5f, 0.0f, 1.0f);
}

void LfosPane::timerUpdate() {
    // While the page is off screen, nothing is read and the LEDs keep their last brightness.
    if (getParentComponent() == nullptr)
        return;
    // A part the engine does not have leaves both LEDs dark.
    float brightness[2] = {0.0f, 0.0f};
    if (part >= 0 && part < DSPKernel::kNumParts) {
        const DSPKernel::Part& engine = processor.kernel.parts[part];
        // A negative voice means no voice of the part is in use, so the part's shared LFO values
        // are shown instead.
        const int voice = engine.newestVoiceInUse();
        if (voice >= 0) {
            // Each readout is its own atomic int, so relaxed loads are enough. The two values may
            // still come from different audio blocks.
            brightness[0] = brightnessOf(engine.synthVoices[voice].lfoReadout1.load(std::memory_order_relaxed));
            brightness[1] = brightnessOf(engine.synthVoices[voice].lfoReadout2.load(std::memory_order_relaxed));
        } else {
            brightness[0] = brightnessOf(engine.synthTimbre.sharedLfo1.load(std::memory_order_relaxed));
            brightness[1] = brightnessOf(engine.synthTimbre.sharedLfo2.load(std::memory_order_relaxed));
        }
    }
    // Repainted only when they change: most ticks of a slow LFO change
    // nothing.
    SV1DimmableLED* const leds[] = {&led1, &led2};
    for (int i = 0; i < 2; ++i)
        if (leds[i]->brightness != brightness[i]) {
            leds[i]->brightness = brightness[i];
            leds[i]->repaint();
        }
}
