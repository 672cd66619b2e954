// Level table: decibel-scaled index to linear gain.
#pragma once

#include <atomic>

namespace dsp {

constexpr int kDbToGainSize = 65536;

// Entry i = 10^(i x 15/65536 - 10): gains from 1e-10 to just below 1e5 in
// steps of 15/65536 decades. Filled by fillDbToGain.
extern float DbToGain[kDbToGainSize];

// Fills the table. Only the first call in the process writes it (later
// calls return at once), so readers on running audio threads never see it
// being rewritten.
void fillDbToGain();

// Where the engine's shared tables are found; an ensemble's initialisation
// publishes the filled level table here.
struct StandardTables {
    std::atomic<const float*> dbToGain{nullptr};
};
extern StandardTables gStandardTables;

// The table read at a fractional index, interpolated linearly between
// neighbouring entries; the first entry below index 0 (and for NaN), the
// last from index 65,535 on.
float readDbToGain(float index);

} // namespace dsp
