// Levels of the factory programs: each program played as it is meant (its
// Play style, soundgen.h) through the processor's output path at 48 kHz,
// measured as the library's level rules define them. Shared by the level
// report (sv1soundlevels) and the tests; the built-in preset banks are held
// to the same rules and measured by the same meter (tools/presets plays
// them through the processor).
#pragma once

#include "soundgen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// The library's level rules.
constexpr int kLevelRate = 48000;
constexpr int kPlayVelocity = 100;
constexpr double kTargetRmsDb = -20.0;         // one RMS target for every program
constexpr double kRmsToleranceDb = 4.0;        // how far a program's RMS may lie from it
constexpr double kBackgroundToleranceDb = 8.0; // the same for a background sound
constexpr double kPeakCeilingDb = -1.0;        // no sample above this
constexpr double kMaxDcOffset = 0.01;          // of full scale

// The excerpt: keys held from the start for kHoldSeconds, then released,
// and the release heard until kRenderSeconds.
constexpr double kHoldSeconds = 2.5;
constexpr double kRenderSeconds = 3.5;

// The sounding part, gated as loudness meters gate their blocks: of the
// 50 ms windows (mean power of both channels) above -70 dBFS, those no more
// than 10 dB below the mean power of all of them.
constexpr double kWindowSeconds = 0.05;
constexpr double kSilenceDb = -70.0;
constexpr double kSoundingRangeDb = 10.0;

struct Levels {
    bool finite = true;
    double peak = 0.0;     // largest sample magnitude of either channel
    double rms = 0.0;      // RMS of the sounding part, both channels
    double dc = 0.0;       // larger of the two channels' means over the sounding part
    double sounding = 0.0; // length of the sounding part, seconds
};

double toDb(double linear);

// The keys a play style strikes.
std::vector<int> playedKeys(const Play& play);

// Figures of a stereo recording at `rate`.
Levels measureLevels(const std::vector<float>& left, const std::vector<float>& right, int rate);

// Program `program` of a sound set (its sysex bytes, read into a fresh
// kernel's sound data as a factory load reads it) played as `play` says for
// holdSeconds, heard until renderSeconds, and measured.
Levels measureProgram(const std::uint8_t* setBytes, std::size_t size, int program, const Play& play,
                      double holdSeconds = kHoldSeconds, double renderSeconds = kRenderSeconds);

// How far the RMS may lie from the target for this style, in dB.
double rmsTolerance(const Play& play);

// Whether the figures keep the rules; `why` gets the first rule broken.
bool keepsRules(const Levels& levels, const Play& play, std::string* why = nullptr);

} // namespace soundgen
