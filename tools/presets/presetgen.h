// sv1presetgen: builds the three built-in preset banks from their readable
// sources (tools/presets/bank*.txt) into the stored states of
// resources/presets/, which the plug-in embeds.
//
// A source is written like a factory sound-set source (tools/soundsets):
// "set 6 "Zephyr Quill"", the bank's user waves, user tables and tuning
// tables, then patches (shared starting points) and programs (the presets,
// in bank order) as lists of values written as the plug-in shows them
// ("LFO 2", "+12", "User 3", "C3"). Besides the sound records every preset
// says, itself or through its patch, how it is meant to be played when its
// level is judged, as the factory programs do ("Play = Chord", "Play = Note
// C2", soundgen.h), and a program may say which earlier version saved it
// ("SavedBy = 1.0.9"), which decides the parameters its stored state holds.
//
// The stored states are the ones earlier versions of the plug-in wrote:
// - bank 6 "Zephyr Quill": the single sound without part suffixes (184 of
//   the 188 sound records, the four LFO clock records missing) and nine
//   global and plug-in records, then "UserWaves", "UserControlTables",
//   "LastLoadedProgram", "Info" and "Editor" (no tuning tables);
// - banks 7 and 8: the values of all nine parts (1854 of today's 1911; a
//   state saved before filter calibration holds 1837), then "UserWaves",
//   "UserControlTables", "UserTuningTables", "LastLoadedProgram" and "Info".
// The parts other than the single part hold the init sound.
#pragma once

#include "../soundsets/levels.h"
#include "../soundsets/soundgen.h"
#include "synth/DSPParams.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace juce {
class MemoryBlock;
}
class PluginProcessor;

namespace presetgen {

constexpr int kFirstBank = 6;
constexpr int kNumBanks = 3;
extern const char* const kSourceFiles[kNumBanks];
extern const char* const kBankNames[kNumBanks];
extern const int kBankSizes[kNumBanks];

constexpr int kNumSoundRecords = DSPParams::kFirstInstrument;
constexpr int kMinNameLength = 4;
constexpr int kMaxNameLength = 33;

struct Preset {
    std::string name;
    std::vector<float> sound; // engine values of the sound records 0-187
    std::string savedBy;      // version that wrote the stored state
    soundgen::Play play;      // how it is played when its level is judged
};

struct Bank {
    int number = 0; // 6, 7 or 8
    std::string name;
    std::vector<Preset> presets;
    std::array<std::array<std::uint8_t, 64>, 122> userWaves{};
    std::array<std::array<std::uint16_t, 61>, 24> userTables{};
    bool hasTuningTables = false;
    std::array<std::array<std::uint8_t, 256>, 4> tunings{};
    std::array<std::array<std::uint8_t, 128>, 4> velocities{};
};

// The LFO clock records (103, 104, 117, 118) came after every stored state
// of these banks.
bool isClockRecord(int record);
using soundgen::initValue;

// Reads and builds the bank in source file `file` (all checks included:
// counts, names, a play style for every preset, every user table and tuning
// a preset plays carried by the bank and everything carried played,
// neighbours distinct).
Bank readBank(const std::string& dir, int index);

// Host parameter ids the stored state of a preset holds, in stored order,
// with their plain values (choice index or float).
struct StoredValue {
    std::string id;
    float value;
};
std::vector<StoredValue> storedValues(const Bank& bank, const Preset& preset);

// The preset's stored state (magic, length, XML, zero byte).
void writeBlob(const Bank& bank, const Preset& preset, juce::MemoryBlock& out);

// "bankN/NN.sv1": where a preset's file lies below the output folder.
std::string presetFile(int bank, int index);

// A processor prepared as a host prepares it, at the rate of the library's
// level rules (tools/soundsets/levels.h) with blocks of kPlayBlock samples.
constexpr int kPlayBlock = 480;
void prepareForLevels(PluginProcessor& p);

// The sound the processor holds (a preset loaded as the browser loads it),
// played as `play` says at the library's velocity, keys held for `hold`
// seconds and heard until `seconds`, and measured by the library's level
// rules. The processor must be prepared by prepareForLevels; whatever still
// sounds is cut first and the processor runs kSettleSeconds before the keys
// go down. Called on the thread that plays the processor.
constexpr double kSettleSeconds = 0.05;
soundgen::Levels playPreset(PluginProcessor& p, const soundgen::Play& play, double hold = soundgen::kHoldSeconds,
                            double seconds = soundgen::kRenderSeconds);

} // namespace presetgen
