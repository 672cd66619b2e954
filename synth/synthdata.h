// The emulated instrument's memory: user tuning and velocity tables, wave
// memory, and the programs and multis of the factory sound set read last.
#pragma once

#include <cstdint>

namespace dsp {

constexpr int kNumWavetables = 89;      // tables 0-88; 0-87 are selectable
constexpr int kSelectableTables = 88;
constexpr int kTablePositions = 61;     // positions 0-60 of one wavetable
constexpr int kWaveBytes = 64;          // half a 128-sample cycle, 128 = zero
constexpr int kNumUserTables = 24;      // user control tables, table numbers 32-55
constexpr int kFirstUserTable = 32;
constexpr int kNumUserWaves = 122;      // wave ids 246-367
constexpr int kNumFactoryWaves = 300;
constexpr int kFixedWavesTable = 88;    // supplies wave positions 61-63
constexpr std::uint16_t kEmptyWaveId = 65535;

// The 88 selectable wavetable names (exactly 8 characters each, table 0
// first), followed by the 12 note names of the octave ("C" to "B").
extern const char* const SV1WavetableNames[kSelectableTables + 12];

// Wave memory.
struct SV1Wavetable {
    std::uint16_t noiseA;   // shift register of the HeavyFuz table and the partials generator
    std::uint16_t noiseB;   // shift register of the plucked-string generator
    std::uint8_t waveData[kNumWavetables][kTablePositions][kWaveBytes];
    std::uint8_t present[kNumWavetables][kTablePositions];
    std::uint16_t userControlTables[kNumUserTables][kTablePositions];
    std::uint8_t dirty[kNumUserTables];
    std::uint8_t userWaves[kNumUserWaves][kWaveBytes];
};

} // namespace dsp

namespace tul {

constexpr int kNumPrograms = 64;
constexpr int kProgramBytes = 180;
constexpr int kNumMultis = 64;
constexpr int kMultiBytes = 226;

struct UserTuningEntry {
    std::uint8_t note;
    std::uint8_t fine; // 64 steps to a semitone, 64 = no offset
};

class SynthData {
public:
    UserTuningEntry userTunings[4][128];
    std::uint8_t userVelocities[4][128];
    dsp::SV1Wavetable wavetable;
    int loadedFactoryBank = -1;
    int multiCount = 0;
    std::uint8_t programs[kNumPrograms][kProgramBytes];
    std::uint8_t multis[kNumMultis][kMultiBytes];
};

} // namespace tul
