// The instrument's six factory sound sets, built into the plug-in as the
// sysex files of resources/factory/, and the process-wide tables of their
// program and multi names that the preset browser lists.
#pragma once

#include <atomic>
#include <cstdint>

namespace tul {

constexpr int kNumFactorySets = 6;
constexpr int kFactoryNameBytes = 17; // 16 characters and a terminating zero

// "Factory", "SoundSet 1" to "SoundSet 5".
extern const char* const FactoryBankNames[kNumFactorySets];

// The embedded set files (generated into the build from resources/factory/)
// and their sizes in bytes.
extern const std::uint8_t* const FactorySyx[kNumFactorySets];
extern const int FactorySyxSize[kNumFactorySets];

// Names of every set's programs and multis, zero-terminated; the multi names
// from the set's multi count up are empty. Filled once per process by
// initFactoryNames and read-only afterwards.
extern char FactoryProgramNames[kNumFactorySets][64][kFactoryNameBytes];
extern char FactoryMultiNames[kNumFactorySets][64][kFactoryNameBytes];
extern int FactoryMultiCounts[kNumFactorySets];
extern std::atomic<bool> FactoryData_didInit; // set once the tables are filled

// Fills the name tables by reading all six sets into a temporary sound data
// object. Runs once per process: the first caller fills them, a caller on
// another thread meanwhile waits until they are complete, later callers
// return at once. Message thread of a processor's construction.
void initFactoryNames();

} // namespace tul
