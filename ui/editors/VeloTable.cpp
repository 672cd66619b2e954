#include "ui/editors/VeloTable.h"

#include "plugin/PluginProcessor.h"

namespace {

constexpr int kRows = 127; // row r stands for velocity r + 1
enum VeloColumn { kInVelo = 1, kOutVelo };

} // namespace

VeloTable::VeloTable(PluginProcessor& p)
    : UserTableEditor(p, {"Copy Velocity Table", "Paste Velocity Table", tul::kUserVelocityBytes, kRows}) {
    veloKnob.setLabel("Out Velo");
    addColumnsAndKnobs({"In Velo", "Out Velo"}, {{&veloKnob, 80, 50, 150, 50}});
}

// The list outlives this part of the object: it must not ask a model that
// is half gone for its rows.
VeloTable::~VeloTable() { table.setModel(nullptr); }

std::uint8_t* VeloTable::liveTableBytes(int t) { return processor.kernel.synthData.userVelocities[t]; }

// Every velocity plays as itself.
std::uint8_t VeloTable::initialByte(int k) const { return static_cast<std::uint8_t>(k); }

juce::String VeloTable::cellText(int row, int column) const {
    switch (column) {
    case kInVelo: return juce::String(row + 1);
    case kOutVelo: return juce::String(localByte(row + 1));
    default: return {};
    }
}

int VeloTable::byteOfKnob(int, int row) const { return row >= 0 && row < kRows ? row + 1 : -1; }
