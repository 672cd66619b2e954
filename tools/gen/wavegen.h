// The instrument's authored data, built from readable recipes: the factory
// waves, the factory control tables, the generator constants and the default
// tuning block. Every function here is deterministic.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wavegen {

using Wave = std::array<std::uint8_t, 64>;

// A run of neighbouring factory waves that morph into each other.
struct Family {
    std::string name;
    std::string design; // one line on how the waves are made
    std::vector<Wave> waves;
};

// All families in wave-number order; together 300 waves, wave 101 the sine.
std::vector<Family> factoryFamilies();

// One factory control table: keyframes of (position, factory wave number).
struct ControlRow {
    std::string name; // the table name it realises
    std::vector<std::pair<int, int>> keys;
};

// The 40 rows of WAVE_IDS (tables 0-27, then 76-87).
std::vector<ControlRow> controlRows();

// Wave id of a factory wave number (waves 246-299 are ids 368-421).
inline std::uint16_t factoryWaveId(int wave) { return static_cast<std::uint16_t>(wave < 246 ? wave : wave + 122); }

// Generator constants of the computed tables.
std::array<std::uint8_t, 128> wloadData();  // "FuzzWave"
std::array<std::uint8_t, 64> fixedWtData(); // "Distortd"
std::array<std::uint8_t, 64> oktWtData();   // "FuzzSync"
std::array<std::int8_t, 256> spwtSin();     // sine table of "Distortd"
using PartialRows = std::array<std::array<std::uint8_t, 8>, 61>;
PartialRows sparam1(); // "from1to5"
PartialRows sparam2(); // "19 / 20 "

// Default user tuning tables: 4 x 128 x {note, fine}.
std::array<std::uint8_t, 1024> defaultTunings();

} // namespace wavegen
