#include "ui/editors/TuningTable.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/NoteName.h"

namespace {

constexpr int kKeys = 128;
constexpr int kNoOffset = 64; // fine value of an exact note
enum TuningColumn { kKey = 1, kPitch, kDetune };
enum Knob { kPitchKnob = 0, kDetuneKnob };

} // namespace

TuningTable::TuningTable(PluginProcessor& p)
    : UserTableEditor(p, {"Copy Tuning", "Paste Tuning", tul::kUserTuningBytes, kKeys}) {
    pitchKnob.setLabel("Pitch");
    detuneKnob.setLabel("Detune");
    detuneKnob.setBipolar(true);
    addColumnsAndKnobs({"Key", "Pitch", "Detune"}, {{&pitchKnob, 65, 50, 100, 50}, {&detuneKnob, 150, 50, 100, 50}});
}

// The list outlives this part of the object: it must not ask a model that
// is half gone for its rows.
TuningTable::~TuningTable() { table.setModel(nullptr); }

std::uint8_t* TuningTable::liveTableBytes(int t) { return &processor.kernel.synthData.userTunings[t][0].note; }

// Every key plays its own note exactly.
std::uint8_t TuningTable::initialByte(int k) const { return static_cast<std::uint8_t>(k % 2 == 0 ? k / 2 : kNoOffset); }

juce::String TuningTable::cellText(int row, int column) const {
    switch (column) {
    case kKey: return noteName(row);
    case kPitch: return noteName(localByte(2 * row));
    case kDetune: return juce::String(static_cast<int>(localByte(2 * row + 1)) - kNoOffset);
    default: return {};
    }
}

int TuningTable::byteOfKnob(int knob, int row) const {
    if (row < 0 || row >= kKeys)
        return -1;
    return 2 * row + (knob == kDetuneKnob ? 1 : 0);
}
