// sv1soundgen: builds the six factory sound sets from their readable sources
// (tools/soundsets/set*.txt) into the sysex files of resources/factory/.
//
// A source file describes one set: its tuning and velocity tables, its user
// waves (recipes) and user control tables, and its programs and multis as
// lists of named parameter values. Values are written as the plug-in shows
// them ("LFO 1", "+12", "SawSweep", "C3"); each is turned into the byte whose
// value prints that text, program bytes through DSPParams::CanSendToHW, so
// every byte reads back exactly.
#pragma once

#include "synth/DSPParams.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundgen {

// A failure with the place in the source it comes from.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& file, int line, const std::string& what);

// "Key = value", as written.
struct Assign {
    std::string key;
    std::string value;
    int line = 0;
};

// A header line and the assignments that follow it.
struct Block {
    std::string kind;              // tuning, velocity, wave, table, patch, program, multi
    std::vector<std::string> args; // the header's words after the kind (quotes removed)
    std::vector<bool> quoted;      // which args were quoted
    std::string base;              // "from" a patch or program (patch and program)
    std::vector<Assign> assigns;   // patch, program, multi (multi: keys "N:" prefix for instruments)
    int line = 0;
};

struct Source {
    std::string file;
    int setIndex = -1;
    std::string setName;
    std::vector<Block> blocks;
};

Source parseSource(const std::string& file, const std::string& text);
// Reads and parses the source at path.
Source readSourceFile(const std::string& path);

// File names of the six sources, set 0 to 5.
extern const char* const kSourceFiles[6];
// Reads and parses the source of set `set` in folder `dir`.
Source readSource(const std::string& dir, int set);

// How a program is meant to be played when its level is judged: a chord
// (four notes: the key, a major third, a fifth and an octave above) for
// polyphonic sounds, a single note for mono sounds, basses, leads,
// percussion and one-shots; a background sound (an effect meant to stay
// behind the music) is a single note whose level may lie further from the
// library's target. Written in a patch or program as "Play = Chord",
// "Play = Note C2", "Play = Background" (the key is C3 unless named); a
// program takes its patch's unless it names its own.
enum class PlayStyle { Chord, Note, Background };
struct Play {
    PlayStyle style = PlayStyle::Chord;
    int key = 60;
};
// A "Play" assignment read (the built-in preset banks' sources write it
// the same way).
Play parsePlay(const Assign& play, const std::string& file);

using Wave = std::array<std::uint8_t, 64>;
using Image = std::vector<std::uint8_t>;

struct TuningTable {
    std::array<std::uint8_t, 256> pairs{}; // {note, fine} per key
};

// Everything a set's messages carry, built and checked.
struct SoundSet {
    int index = -1;
    std::vector<Image> programs; // 64 x 180
    std::vector<Image> multis;   // count x 226
    std::vector<std::string> programNames;
    std::vector<Play> programPlays; // 64, how each program is meant to be played
    std::vector<std::string> multiNames;
    bool hasTuning[2] = {false, false};
    TuningTable tunings[2];
    bool hasVelocity[2] = {false, false};
    std::array<std::uint8_t, 128> velocities[2]{};
    std::vector<Wave> userWaves;                           // user waves 0..n-1
    std::vector<std::array<std::uint16_t, 61>> userTables; // user tables 32.. in order
};

SoundSet buildSet(const Source& src);

// Recipes of user waves, tunings and velocity curves (recipes.cpp).
struct WaveRecipeContext {
    const std::vector<std::vector<double>>* earlier; // spectra of the set's earlier waves
};
std::vector<double> waveSpectrum(const std::vector<std::string>& recipe, const WaveRecipeContext& ctx,
                                 const std::string& file, int line);
Wave renderWave(const std::vector<double>& spectrum);
TuningTable tuningTable(const std::vector<std::string>& recipe, const std::string& file, int line);
std::array<std::uint8_t, 128> velocityTable(const std::vector<std::string>& recipe, const std::string& file, int line);

// The set's file: its messages in the set's fixed order (syxwriter.cpp).
std::vector<std::uint8_t> assembleSet(const SoundSet& set);

// Sizes the six files must have.
constexpr int kSetFileSize[6] = {75939, 19503, 19239, 19659, 30359, 20631};
constexpr int kSetMultiCount[6] = {64, 32, 32, 32, 32, 0};
constexpr int kSetUserTables[6] = {12, 0, 0, 0, 12, 5};
constexpr int kSetUserWaves[6] = {61, 0, 0, 0, 61, 56};

// Shared with the built-in preset banks' generator (tools/presets).
// The values of records the sources' checks name.
constexpr int kTemperamentUser1 = 4; // "User 1" .. "User 4" = 4..7
// The record whose id this is, -1 for none.
int recordOfId(const std::string& id);
// A record's value in the init sound (step index or normalised value).
float initValue(int record);
// The index of the first of `values` that the plug-in shows for a record as
// `text` is written ("User 1" names "33       User   1", "12" names "+12"
// only where the numbers are equal); fails, listing what it does show,
// when none does.
int valueIndexShownAs(int record, const std::string& text, const std::vector<float>& values, const std::string& file,
                      int line);
// A user control table from its recipe "POS:uK" / "POS:fK" ... (positions
// 0-60, user waves below numUserWaves, factory waves 0-299); positions 0 and
// 60 must be given.
std::array<std::uint16_t, 61> controlTable(const std::vector<std::string>& recipe, int numUserWaves,
                                           const std::string& file, int line);

} // namespace soundgen
