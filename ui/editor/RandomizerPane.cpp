/*
 * Builds the mutator page: an amount knob and a Mutate button for each group, a Reset button for
 * every group except the last one, Everything, and one Undo button. Mutate walks a group's table
 * of records, notes each shown-part parameter's current value in an undo list, then writes a new
 * value drawn near it with std::rand. Each single Mutate empties the list first, but the
 * Everything batch empties it once, so one Undo reverts all five groups. Undo writes the notes
 * back and empties the list; Reset writes defaults and notes nothing.
 */
#include "ui/editor/RandomizerPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/ParameterWrites.h"

#include <algorithm>
#include <cstdlib>

namespace {

// What a group's entry takes as its amount, from the group's amount a.
enum class Amount {
    kFull,      // a
    kHalf,      // a / 2
    kOn,        // 1 when a > 0, else 0: the whole range
    kFifth,     // 0.2 a
    kSquare,    // 0.3 a^2
    kAboveHalf, // 1 when a > 0.5, else 0
};

// Maps a group's knob value to an entry's span; for example, a = 0.6 gives 0.6, 0.3, 1, 0.12,
// 0.108 and 1 for the six kinds in order.
float amountOf(Amount kind, float a) {
    switch (kind) {
    case Amount::kFull: return a;
    case Amount::kHalf: return a / 2.0f;
    case Amount::kOn: return a > 0.0f ? 1.0f : 0.0f;
    case Amount::kFifth: return 0.2f * a;
    case Amount::kSquare: return 0.3f * a * a;
    case Amount::kAboveHalf: return a > 0.5f ? 1.0f : 0.0f;
    }
    return a;
}

// Voice volumes stay at or below six sevenths of their range.
const float kVolumeLimit = 6.0f / 7.0f;

// One record's rule inside a group: how far its value may move, how the new value is drawn and how
// high it may go.
struct Entry {
    int record;
    Amount amount = Amount::kFull;
    int mode = 0; // 1: continuous values drawn with a square law (small ones favoured)
    // Highest allowed value as a fraction of the normalized range; for stepped records it caps the
    // step index at limit times the last step.
    float limit = 1.0f;
    bool reset = true; // Reset puts it back too
};

// The five groups' records in the order they are mutated and reset.
const std::vector<Entry> kGroups[RandomizerPane::kNumGroups - 1] = {
    // 1 "Waves"
    {{DSPParams::kOsc1Wavetable},
     {DSPParams::kOsc1Wave},
     {DSPParams::kOsc1WaveEnvAmnt},
     {DSPParams::kOsc1WaveMod1Amount, Amount::kHalf},
     {DSPParams::kOsc1WaveMod1Source},
     {DSPParams::kOsc1WaveMod2Amount, Amount::kHalf},
     {DSPParams::kOsc1WaveMod2Source},
     {DSPParams::kOsc2Wave},
     {DSPParams::kOsc2WaveEnvAmnt},
     {DSPParams::kOsc2WaveMod1Amount, Amount::kHalf},
     {DSPParams::kOsc2WaveMod1Source},
     {DSPParams::kOsc2WaveMod2Amount, Amount::kHalf},
     {DSPParams::kOsc2WaveMod2Source}},
    // 2 "Pitch"
    {{DSPParams::kOsc1Octave, Amount::kOn},
     {DSPParams::kOsc1Detune, Amount::kFifth},
     {DSPParams::kOsc1Mod1Amount, Amount::kSquare},
     {DSPParams::kOsc1Mod2Amount, Amount::kSquare},
     {DSPParams::kOsc2Octave, Amount::kOn},
     {DSPParams::kOsc2Detune, Amount::kFifth},
     {DSPParams::kOsc2Mod1Amount, Amount::kSquare},
     {DSPParams::kOsc2Mod2Amount, Amount::kSquare},
     {DSPParams::kGlideRate},
     {DSPParams::kGlideMode, Amount::kAboveHalf},
     {DSPParams::kGlideType, Amount::kAboveHalf}},
    // 3 "Mix/Filter": Reset leaves the pan position alone
    {{DSPParams::kFilterFreq},
     {DSPParams::kFilterReso, Amount::kHalf, 1},
     {DSPParams::kFilterEnvAmnt, Amount::kHalf},
     {DSPParams::kFilterKeytrkAmnt},
     {DSPParams::kCutoffMod1Amount},
     {DSPParams::kCutoffMod1Source},
     {DSPParams::kCutoffMod2Amount},
     {DSPParams::kCutoffMod2Source},
     {DSPParams::kResoModAmount},
     {DSPParams::kResoModSource},
     {DSPParams::kOsc1Volume, Amount::kFull, 0, kVolumeLimit},
     {DSPParams::kOsc2Volume, Amount::kFull, 0, kVolumeLimit},
     {DSPParams::kNoiseVolume, Amount::kFull, 0, kVolumeLimit},
     {DSPParams::kPanning, Amount::kFull, 0, 1.0f, false},
     {DSPParams::kPanModAmount}},
    // 4 "LFOs"
    {{DSPParams::kLfo1Waveform},
     {DSPParams::kLfo1Speed},
     {DSPParams::kLfo1Ratio},
     {DSPParams::kLfo2Waveform},
     {DSPParams::kLfo2Speed},
     {DSPParams::kLfo2Ratio}},
    // 5 "Envelopes": the four filter and amplifier envelope stages, then the
    // first oscillator's wave envelope point by point, level before time
    {{DSPParams::kFilterEnvAttack, Amount::kFifth, 1},
     {DSPParams::kFilterEnvDecay, Amount::kFull, 1},
     {DSPParams::kFilterEnvSustain},
     {DSPParams::kFilterEnvRelease, Amount::kFifth, 1},
     {DSPParams::kAmpEnvAttack, Amount::kFifth, 1},
     {DSPParams::kAmpEnvDecay, Amount::kFull, 1},
     {DSPParams::kAmpEnvSustain},
     {DSPParams::kAmpEnvRelease, Amount::kFifth, 1},
     {DSPParams::kOsc1WaveEnvPt1Val},
     {DSPParams::kOsc1WaveEnvPt1Time},
     {DSPParams::kOsc1WaveEnvPt2Val},
     {DSPParams::kOsc1WaveEnvPt2Time},
     {DSPParams::kOsc1WaveEnvPt3Val},
     {DSPParams::kOsc1WaveEnvPt3Time},
     {DSPParams::kOsc1WaveEnvPt4Val},
     {DSPParams::kOsc1WaveEnvPt4Time},
     {DSPParams::kOsc1WaveEnvPt5Val},
     {DSPParams::kOsc1WaveEnvPt5Time},
     {DSPParams::kOsc1WaveEnvPt6Val},
     {DSPParams::kOsc1WaveEnvPt6Time},
     {DSPParams::kOsc1WaveEnvPt7Val},
     {DSPParams::kOsc1WaveEnvPt7Time},
     {DSPParams::kOsc1WaveEnvPt8Val},
     {DSPParams::kOsc1WaveEnvPt8Time}},
};

// Layout in design units: every widget a knob cell, the amount knobs on the
// row under the header, the buttons one cell below. Each group's Reset
// stands one cell right of its Mutate; the groups are 1.5 knobs apart,
// "Everything" half a knob further; Undo two knobs right of "Everything".
constexpr int kGroupX[RandomizerPane::kNumGroups] = {20, 202, 384, 566, 748, 962};
constexpr int kUndoX = 1092;

bool isRecord(int r) { return r >= 0 && r < DSPParams::kNumInfos; }

// A count below 2, including 0 for an index outside DSPParams::Infos, makes mutatedValue treat the
// record as continuous.
int discreteCount(int record) { return isRecord(record) ? DSPParams::Infos[record].numValues : 0; }

} // namespace

RandomizerPane::RandomizerPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    // The header spans 14 cells minus three gaps. The design holds the header, the knob row, the
    // button row and a 30-unit margin.
    headerWidth = 14 * cellWidth - 3 * gap;
    designWidth = headerWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;

    for (int g = 1; g <= kNumGroups; ++g) {
        const auto i = static_cast<std::size_t>(g - 1);
        // Knob g is bound to the g-th mutate-amount record, counting from kMutate1.
        addComponent(&amountKnobs[i], DSPParams::kMutate1 + g - 1, -1);
        addAndMakeVisible(mutateButtons[i]);
        if (g < kNumGroups)
            addAndMakeVisible(resetButtons[i]);
    }
    for (int g = 1; g <= kNumGroups; ++g) {
        const auto i = static_cast<std::size_t>(g - 1);
        // g is captured by value and is 1-based, matching the group numbers that mutate and reset
        // take.
        mutateButtons[i].onTrigger = [this, g] { mutate(g); };
        if (g < kNumGroups)
            resetButtons[i].onTrigger = [this, g] { reset(g); };
    }
    addAndMakeVisible(undoButton);
    undoButton.onTrigger = [this] { undo(); };
}

// --- Layout ----------------------------------------------------------------

void RandomizerPane::paint(juce::Graphics& g) {
    const SectionHeader header{"MUTATOR", headerX, headerY, headerWidth};
    paintPage(g, &header, 1);
}

void RandomizerPane::resized() {
    // The scale is recomputed before any bounds are set, because every setScaledBounds call below
    // uses it.
    scale = scaleForWidth();
    const int knobY = headerY + headerHeight;
    const int buttonY = knobY + cellHeight;
    for (int g = 0; g < kNumGroups; ++g) {
        const auto i = static_cast<std::size_t>(g);
        amountKnobs[i].setScaledBounds(kGroupX[g], knobY, knobWidth, cellHeight, scale);
        mutateButtons[i].setScaledBounds(kGroupX[g], buttonY, knobWidth, cellHeight, scale);
        if (g < kNumGroups - 1)
            resetButtons[i].setScaledBounds(kGroupX[g] + cellWidth, buttonY, knobWidth, cellHeight, scale);
    }
    undoButton.setScaledBounds(kUndoX, buttonY, knobWidth, cellHeight, scale);
}

// --- Mutations -------------------------------------------------------------

float RandomizerPane::mutatedValue(float v, int numValues, float amount, int mode, float limit, int r) {
    // A negative draw would make the remainders below negative, which would put the index under lo
    // or the value outside its span.
    r = std::max(r, 0);
    if (numValues >= 2) {
        // A step index within `amount` of the range around the current one,
        // below `limit` of the range.
        const int last = numValues - 1;
        // The 0.0001 nudge keeps a stored value that sits a hair under its step from truncating
        // one step down. For example, 5 values and v = 0.5 give current 2.
        const int current = std::clamp(
            static_cast<int>(std::clamp(v * static_cast<float>(last) + 0.0001f, 0.0f, static_cast<float>(last))), 0,
            last);
        // Trace with 5 values (last 4), v = 0.5, amount 0.25 and limit 1: current 2, span 1, top
        // 4, lo 1, hi 3. Then r = 7 picks 1 + 7 % 3 = 2, which returns 0.5.
        const int span = static_cast<int>(std::clamp(amount, 0.0f, 1.0f) * static_cast<float>(last));
        const int top = std::min(last, static_cast<int>(std::clamp(limit, 0.0f, 1.0f) * static_cast<float>(last)));
        // Both ends are capped at top. When current - span already exceeds top, lo = hi = top, and
        // the limit step is returned.
        const int lo = std::max(0, std::min(current - span, top));
        const int hi = std::max(0, std::min(current + span, top));
        const int index = lo + r % (hi - lo + 1);
        return static_cast<float>(index) / static_cast<float>(last);
    }
    // Continuous values land between v - amount and v + amount, floored at 0 and capped at limit.
    // For example, v = 0.5, amount 0.3 and limit 6/7 give 0.2 to 0.8; r = 500 yields 0.5, or 0.35
    // in mode 1.
    const float up = v + amount;
    const float down = v - amount;
    const float hi = up < 0.0f ? 0.0f : std::min(limit, up);
    const float lo = down < 0.0f ? 0.0f : std::min(limit, down);
    // r % 1001 gives 1001 evenly spaced points from 0 to 1 inclusive.
    const float u = static_cast<float>(r % 1001) * 0.001f;
    const float w = mode == 1 ? u * u : u;
    return lo + (hi - lo) * w;
}

void RandomizerPane::randomizeParam(int recordIndex, float amount, int mode, float limit) {
    if (!isRecord(recordIndex))
        return;
    // The part the editor shows is the one mutated, while the amounts are always read from part 0.
    const int part = parameterwrites::shownPart(processor);
    juce::RangedAudioParameter* p = parameterwrites::find(processor, recordIndex, part);
    if (p == nullptr)
        return;
    const float v = p->getValue();
    // The old value is noted before the write, keyed by parameter id, so Undo restores this same
    // parameter.
    undoList.push_back({p->paramID, v});
    p->setValueNotifyingHost(mutatedValue(v, discreteCount(recordIndex), amount, mode, limit, std::rand()));
}

void RandomizerPane::resetParam(int recordIndex) {
    if (!isRecord(recordIndex))
        return;
    if (juce::RangedAudioParameter* p =
            parameterwrites::find(processor, recordIndex, parameterwrites::shownPart(processor)))
        p->setValueNotifyingHost(p->getDefaultValue());
}

float RandomizerPane::groupAmount(int group) const {
    auto amount = [this](int g) {
        const juce::RangedAudioParameter* p = parameterwrites::find(processor, DSPParams::kMutate1 + g - 1, 0);
        return p != nullptr ? p->getValue() : 0.0f;
    };
    const float a = amount(group);
    // Inside the Everything batch, a group's amount is capped by the Everything knob: a group
    // amount of 0.8 with Everything at 0.3 gives 0.3.
    return batch ? std::min(a, amount(kEverything)) : a;
}

void RandomizerPane::mutate(int group) {
    if (group == kEverything) {
        // batch stays true through the nested calls, so each group applies the Everything cap and
        // none clears what the earlier groups noted.
        batch = true;
        undoList.clear();
        for (int g = 1; g < kEverything; ++g)
            mutate(g);
        batch = false;
        return;
    }
    // Groups out of range do nothing and leave the undo list untouched.
    if (group < 1 || group >= kEverything)
        return;
    const float a = groupAmount(group);
    if (!batch)
        undoList.clear();
    // Entries are mutated in table order, and each one draws a fresh std::rand value.
    for (const Entry& e : kGroups[group - 1])
        randomizeParam(e.record, amountOf(e.amount, a), e.mode, e.limit);
}

void RandomizerPane::reset(int group) {
    if (group < 1 || group >= kEverything)
        return;
    // Entries whose reset flag is false, such as the pan position, keep their current value.
    for (const Entry& e : kGroups[group - 1])
        if (e.reset)
            resetParam(e.record);
}

void RandomizerPane::undo() {
    // Values are restored by parameter id in the order they were noted. The list is then emptied,
    // so a second Undo does nothing.
    for (const UndoItem& item : undoList)
        parameterwrites::set(processor, item.id, item.value);
    undoList.clear();
}
