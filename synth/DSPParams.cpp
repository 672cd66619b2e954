/*
 * Turns the values of the plug-in's parameter records into display text, into instrument bytes and
 * back, and says which records a host may automate. Infos is indexed directly by record number.
 * Each conversion picks its rule for a record from a table built at compile time out of lists of
 * record ranges. Static assertions reject a row whose record name differs from its index, a record
 * named by two lists, a range beyond the table and, for decoding, a record with no rule. The four
 * public functions keep no state and check the index against the table before reading any table.
 */
#include "synth/DSPParams.h"

#include "engine/params.h"
#include "engine/scale.h"
#include "synth/synthdata.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

// Deduces the list length from the array type, so the count stored with the names always equals
// the number of strings; the Generic text rule uses own names only when that count equals the
// record's numValues.
template <std::size_t N>
constexpr DSPParams::ValueNames names(const char* const (&list)[N]) {
    return {list, static_cast<int>(N)};
}

// Each list is as long as the numValues of the record that names it: 3 for InstEnable, 2 for
// MultiMode, 8 for MultiInstCount and SelectedInstrument, 3 and 2 for the keyboard modes and 12
// for the root. Only then does PrintParam show these names.
const char* const kInstEnableNames[] = {"Off", "On", "Solo"};
const char* const kMultiModeNames[] = {"Single", "Multi"};
const char* const kInstCountNames[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kInstrumentNames[] = {"Inst 1", "Inst 2", "Inst 3", "Inst 4", "Inst 5", "Inst 6", "Inst 7", "Inst 8"};
const char* const kHorizModeNames[] = {"Fixed", "Gliss", "Slide"};
const char* const kVertModeNames[] = {"Off", "Poly AT"};
const char* const kRootNames[] = {"C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B"};

} // namespace

// Columns: record name, id, label, default, pid, number of values
// (0 = continuous), bipolar, hardware number, own value names, init-sound
// value, typed-entry rule (Number where none is given).
// clang-format off
constexpr DSPParams::Info DSPParams::Infos[DSPParams::kNumInfos] = {
    // Sound (one set per part 0 to 8)
    /*   0 */ {kOsc1Octave, "Osc1Octave", "Octave", 2, 0, 5, true, 0, {}, -1, Entry::Octave},
    /*   1 */ {kOsc1Semitone, "Osc1Semitone", "Semitone", 0, 1, 13, false, 1, {}, -1},
    /*   2 */ {kOsc1Detune, "Osc1Detune", "Detune", 0.5f, 2, 0, true, 2, {}, -1, Entry::Detune},
    /*   3 */ {kOsc1PBRange, "Osc1PBRange", "Pitch Bend", 2, 3, 13, false, 3, {}, -1},
    /*   4 */ {kOsc1PitchMode, "Osc1PitchMode", "Mode", 0, 4, 2, false, 4, {}, -1},
    /*   5 */ {kOsc1Mod1Source, "Osc1Mod1Source", "Source", 0, 5, 24, false, 5, {}, -1},
    /*   6 */ {kOsc1Mod1Control, "Osc1Mod1Control", "Control", 12, 6, 24, false, 6, {}, -1},
    /*   7 */ {kOsc1Mod1Amount, "Osc1Mod1Amount", "Mod 1", 0.5f, 7, 0, true, 7, {}, 0.65625f},
    /*   8 */ {kOsc1Mod2Source, "Osc1Mod2Source", "Source", 0, 8, 24, false, 8, {}, -1},
    /*   9 */ {kOsc1Mod2Amount, "Osc1Mod2Amount", "Mod 2", 0.5f, 9, 0, true, 9, {}, -1},
    /*  10 */ {kOsc1Mod2Quantize, "Osc1Mod2Quantize", "Quantize", 0, 10, 8, false, 10, {}, -1},
    /*  11 */ {kOsc1Wavetable, "Osc1Wavetable", "Wavetable", 0, 11, 88, false, 23, {}, -1},
    /*  12 */ {kOsc1Wave, "Osc1Wave", "Wave", 0, 12, 0, false, 24, {}, -1, Entry::Wave},
    /*  13 */ {kOsc1Start, "Osc1Startwample", "Start", 1.f / 127, 13, 0, false, 25, {}, -1},
    /*  14 */ {kOsc1WaveMode, "Osc1WaveMode", "Mode", 1, 14, 2, false, 34, {}, -1},
    /*  15 */ {kOsc1LimitWaves, "Osc1LimitWaves", "Limit", 0, 15, 2, false, -1, {}, -1},
    /*  16 */ {kOsc1WaveMod1Source, "Osc1WaveMod1Source", "Source", 0, 16, 24, false, 29, {}, -1},
    /*  17 */ {kOsc1WaveMod1Control, "Osc1WaveMod1Control", "Control", 12, 17, 24, false, 30, {}, -1},
    /*  18 */ {kOsc1WaveMod1Amount, "Osc1WaveMod1Amount", "Mod 1", 0.5f, 18, 0, true, 31, {}, -1},
    /*  19 */ {kOsc1WaveMod2Source, "Osc1WaveMod2Source", "Source", 0, 19, 24, false, 32, {}, -1},
    /*  20 */ {kOsc1WaveMod2Amount, "Osc1WaveMod2Amount", "Mod 2", 0.5f, 20, 0, true, 33, {}, -1},
    /*  21 */ {kOsc1Volume, "Osc1Volume", "Osc 1 Vol", 4.f / 7, 21, 0, false, 48, {}, -1, Entry::OscVolume},
    /*  22 */ {kOsc1VolModSource, "Osc1VolModSource", "Source", 0, 22, 24, false, 164, {}, -1},
    /*  23 */ {kOsc1VolModAmount, "Osc1VolModAmount", "Mod", 0.5f, 23, 0, true, 165, {}, -1},
    /*  24 */ {kOsc1WaveKeytrkAmnt, "Osc1WaveKeytrkAmnt", "Key Track", 0.5f, 24, 0, true, 28, {}, -1},
    /*  25 */ {kOsc1WaveEnvAmnt, "Osc1WaveEnvAmnt", "Wave Env", 0.5f, 25, 0, true, 26, {}, -1},
    /*  26 */ {kOsc1WaveEnvVelAmnt, "Osc1WaveEnvVelAmnt", "Env*Velo", 0.5f, 26, 0, true, 27, {}, -1},
    /*  27 */ {kOsc1WaveEnvKeyOffPt, "Osc1WaveEnvKeyOffPt", "Key Off Pt", 1, 27, 8, false, 121, {}, -1},
    /*  28 */ {kOsc1WaveEnvLoopPt, "Osc1WaveEnvLoopPt", "Loop Pt", 0, 28, 8, false, 122, {}, -1},
    /*  29 */ {kOsc1WaveEnvLoopMode, "Osc1WaveEnvLoopMode", "Loop", 0, 29, 2, false, 123, {}, -1},
    /*  30 */ {kOsc1WaveEnvPt1Time, "Osc1WaveEnvPt1Time", "Time 1", 0.25f, 30, 0, false, 101, {}, -1, Entry::Steps127},
    /*  31 */ {kOsc1WaveEnvPt1Val, "Osc1WaveEnvPt1Val", "Level 1", 1, 31, 0, false, 102, {}, -1, Entry::Steps127},
    /*  32 */ {kOsc1WaveEnvPt2Time, "Osc1WaveEnvPt2Time", "Time 2", 0.25f, 32, 0, false, 103, {}, -1, Entry::Steps127},
    /*  33 */ {kOsc1WaveEnvPt2Val, "Osc1WaveEnvPt2Val", "Level 2", 0.5f, 33, 0, false, 104, {}, -1, Entry::Steps127},
    /*  34 */ {kOsc1WaveEnvPt3Time, "Osc1WaveEnvPt3Time", "Time 3", 0.125f, 34, 0, false, 105, {}, -1, Entry::Steps127},
    /*  35 */ {kOsc1WaveEnvPt3Val, "Osc1WaveEnvPt3Val", "Level 3", 0, 35, 0, false, 106, {}, -1, Entry::Steps127},
    /*  36 */ {kOsc1WaveEnvPt4Time, "Osc1WaveEnvPt4Time", "Time 4", 0, 36, 0, false, 107, {}, -1, Entry::Steps127},
    /*  37 */ {kOsc1WaveEnvPt4Val, "Osc1WaveEnvPt4Val", "Level 4", 0, 37, 0, false, 108, {}, -1, Entry::Steps127},
    /*  38 */ {kOsc1WaveEnvPt5Time, "Osc1WaveEnvPt5Time", "Time 5", 0, 38, 0, false, 109, {}, -1, Entry::Steps127},
    /*  39 */ {kOsc1WaveEnvPt5Val, "Osc1WaveEnvPt5Val", "Level 5", 0, 39, 0, false, 110, {}, -1, Entry::Steps127},
    /*  40 */ {kOsc1WaveEnvPt6Time, "Osc1WaveEnvPt6Time", "Time 6", 0, 40, 0, false, 111, {}, -1, Entry::Steps127},
    /*  41 */ {kOsc1WaveEnvPt6Val, "Osc1WaveEnvPt6Val", "Level 6", 0, 41, 0, false, 112, {}, -1, Entry::Steps127},
    /*  42 */ {kOsc1WaveEnvPt7Time, "Osc1WaveEnvPt7Time", "Time 7", 0, 42, 0, false, 113, {}, -1, Entry::Steps127},
    /*  43 */ {kOsc1WaveEnvPt7Val, "Osc1WaveEnvPt7Val", "Level 7", 0, 43, 0, false, 114, {}, -1, Entry::Steps127},
    /*  44 */ {kOsc1WaveEnvPt8Time, "Osc1WaveEnvPt8Time", "Time 8", 0, 44, 0, false, 115, {}, -1, Entry::Steps127},
    /*  45 */ {kOsc1WaveEnvPt8Val, "Osc1WaveEnvPt8Val", "Level 8", 0, 45, 0, false, 116, {}, -1, Entry::Steps127},
    /*  46 */ {kOsc1WaveEnvTimeModSource, "Osc1WaveEnvTimeModSource", "Source", 6, 46, 24, false, 117, {}, -1},
    /*  47 */ {kOsc1WaveEnvTimeModAmount, "Osc1WaveEnvTimeModAmount", "Time Mod", 0.5f, 47, 0, true, 118, {}, -1},
    /*  48 */ {kOsc1WaveEnvLevelModSource, "Osc1WaveEnvLevelModSource", "Source", 9, 48, 24, false, 119, {}, -1},
    /*  49 */ {kOsc1WaveEnvLevelModAmount, "Osc1WaveEnvLevelModAmount", "Level Mod", 0.5f, 49, 0, true, 120, {}, -1},
    /*  50 */ {kOsc2Octave, "Osc2Octave", "Octave", 2, 50, 5, true, 11, {}, -1, Entry::Octave},
    /*  51 */ {kOsc2Semitone, "Osc2Semitone", "Semitone", 0, 51, 13, false, 12, {}, -1},
    /*  52 */ {kOsc2Detune, "Osc2Detune", "Detune", 0.5f, 52, 0, true, 13, {}, -1, Entry::Detune},
    /*  53 */ {kOsc2PBRange, "Osc2PBRange", "Pitch Bend", 2, 53, 13, false, 14, {}, -1},
    /*  54 */ {kOsc2PitchMode, "Osc2PitchMode", "Mode", 0, 54, 2, false, 15, {}, -1},
    /*  55 */ {kOsc2Mod1Source, "Osc2Mod1Source", "Source", 0, 55, 24, false, 16, {}, -1},
    /*  56 */ {kOsc2Mod1Control, "Osc2Mod1Control", "Control", 12, 56, 24, false, 17, {}, -1},
    /*  57 */ {kOsc2Mod1Amount, "Osc2Mod1Amount", "Mod 1", 0.5f, 57, 0, true, 18, {}, 0.65625f},
    /*  58 */ {kOsc2Mod2Source, "Osc2Mod2Source", "Source", 0, 58, 24, false, 19, {}, -1},
    /*  59 */ {kOsc2Mod2Amount, "Osc2Mod2Amount", "Mod 2", 0.5f, 59, 0, true, 20, {}, -1},
    /*  60 */ {kOsc2Mod2Quantize, "Osc2Mod2Quantize", "Quantize", 0, 60, 8, false, 21, {}, -1},
    /*  61 */ {kOsc2LinkMode, "Osc2LinkMode", "Link", 0, 61, 2, false, 22, {}, -1},
    /*  62 */ {kOsc2Wavetable, "Osc2Wavetable", "Wavetable", 0, 62, 88, false, -1, {}, -1},
    /*  63 */ {kOsc2Wave, "Osc2Wave", "Wave", 0, 63, 0, false, 36, {}, -1, Entry::Wave},
    /*  64 */ {kOsc2Start, "Osc2Startwample", "Start", 1.f / 127, 64, 0, false, 37, {}, -1},
    /*  65 */ {kOsc2WaveMode, "Osc2WaveMode", "Mode", 1, 65, 2, false, 46, {}, -1},
    /*  66 */ {kOsc2LimitWaves, "Osc2LimitWaves", "Limit", 0, 66, 2, false, -1, {}, -1},
    /*  67 */ {kOsc2WaveMod1Source, "Osc2WaveMod1Source", "Source", 0, 67, 24, false, 41, {}, -1},
    /*  68 */ {kOsc2WaveMod1Control, "Osc2WaveMod1Control", "Control", 12, 68, 24, false, 42, {}, -1},
    /*  69 */ {kOsc2WaveMod1Amount, "Osc2WaveMod1Amount", "Mod 1", 0.5f, 69, 0, true, 43, {}, -1},
    /*  70 */ {kOsc2WaveMod2Source, "Osc2WaveMod2Source", "Source", 0, 70, 24, false, 44, {}, -1},
    /*  71 */ {kOsc2WaveMod2Amount, "Osc2WaveMod2Amount", "Mod 2", 0.5f, 71, 0, true, 45, {}, -1},
    /*  72 */ {kOsc2WaveLinkMode, "Osc2WaveLinkMode", "Link", 0, 72, 2, false, 47, {}, -1},
    /*  73 */ {kOsc2Volume, "Osc2Volume", "Osc 2 Vol", 4.f / 7, 73, 0, false, 49, {}, -1, Entry::OscVolume},
    /*  74 */ {kOsc2VolModSource, "Osc2VolModSource", "Source", 0, 74, 24, false, 166, {}, -1},
    /*  75 */ {kOsc2VolModAmount, "Osc2VolModAmount", "Mod", 0.5f, 75, 0, true, 167, {}, -1},
    /*  76 */ {kOsc2WaveKeytrkAmnt, "Osc2WaveKeytrkAmnt", "Key Track", 0.5f, 76, 0, true, 40, {}, -1},
    /*  77 */ {kOsc2WaveEnvAmnt, "Osc2WaveEnvAmnt", "Wave Env", 0.5f, 77, 0, true, 38, {}, -1},
    /*  78 */ {kOsc2WaveEnvVelAmnt, "Osc2WaveEnvVelAmnt", "Env*Velo", 0.5f, 78, 0, true, 39, {}, -1},
    /*  79 */ {kOsc2WaveEnvKeyOffPt, "Osc2WaveEnvKeyOffPt", "Key Off Pt", 1, 79, 8, false, -1, {}, -1},
    /*  80 */ {kOsc2WaveEnvLoopPt, "Osc2WaveEnvLoopPt", "Loop Pt", 0, 80, 8, false, -1, {}, -1},
    /*  81 */ {kOsc2WaveEnvLoopMode, "Osc2WaveEnvLoopMode", "Loop", 0, 81, 0, false, -1, {}, -1},
    /*  82 */ {kOsc2WaveEnvPt1Time, "Osc2WaveEnvPt1Time", "Pt1 Time", 0.25f, 82, 0, false, -1, {}, -1, Entry::Steps127},
    /*  83 */ {kOsc2WaveEnvPt1Val, "Osc2WaveEnvPt1Val", "Pt1 Val", 1, 83, 0, false, -1, {}, -1, Entry::Steps127},
    /*  84 */ {kOsc2WaveEnvPt2Time, "Osc2WaveEnvPt2Time", "Pt2 Time", 0.25f, 84, 0, false, -1, {}, -1, Entry::Steps127},
    /*  85 */ {kOsc2WaveEnvPt2Val, "Osc2WaveEnvPt2Val", "Pt2 Val", 0.5f, 85, 0, false, -1, {}, -1, Entry::Steps127},
    /*  86 */ {kOsc2WaveEnvPt3Time, "Osc2WaveEnvPt3Time", "Pt3 Time", 0.125f, 86, 0, false, -1, {}, -1, Entry::Steps127},
    /*  87 */ {kOsc2WaveEnvPt3Val, "Osc2WaveEnvPt3Val", "Pt3 Val", 0, 87, 0, false, -1, {}, -1, Entry::Steps127},
    /*  88 */ {kOsc2WaveEnvPt4Time, "Osc2WaveEnvPt4Time", "Pt4 Time", 0, 88, 0, false, -1, {}, -1, Entry::Steps127},
    /*  89 */ {kOsc2WaveEnvPt4Val, "Osc2WaveEnvPt4Val", "Pt4 Val", 0, 89, 0, false, -1, {}, -1, Entry::Steps127},
    /*  90 */ {kOsc2WaveEnvPt5Time, "Osc2WaveEnvPt5Time", "Pt5 Time", 0, 90, 0, false, -1, {}, -1, Entry::Steps127},
    /*  91 */ {kOsc2WaveEnvPt5Val, "Osc2WaveEnvPt5Val", "Pt5 Val", 0, 91, 0, false, -1, {}, -1, Entry::Steps127},
    /*  92 */ {kOsc2WaveEnvPt6Time, "Osc2WaveEnvPt6Time", "Pt6 Time", 0, 92, 0, false, -1, {}, -1, Entry::Steps127},
    /*  93 */ {kOsc2WaveEnvPt6Val, "Osc2WaveEnvPt6Val", "Pt6 Val", 0, 93, 0, false, -1, {}, -1, Entry::Steps127},
    /*  94 */ {kOsc2WaveEnvPt7Time, "Osc2WaveEnvPt7Time", "Pt7 Time", 0, 94, 0, false, -1, {}, -1, Entry::Steps127},
    /*  95 */ {kOsc2WaveEnvPt7Val, "Osc2WaveEnvPt7Val", "Pt7 Val", 0, 95, 0, false, -1, {}, -1, Entry::Steps127},
    /*  96 */ {kOsc2WaveEnvPt8Time, "Osc2WaveEnvPt8Time", "Pt8 Time", 0, 96, 0, false, -1, {}, -1, Entry::Steps127},
    /*  97 */ {kOsc2WaveEnvPt8Val, "Osc2WaveEnvPt8Val", "Pt8 Val", 0, 97, 0, false, -1, {}, -1, Entry::Steps127},
    /*  98 */ {kOsc2WaveEnvTimeModSource, "Osc2WaveEnvTimeModSource", "Time Mod", 6, 98, 24, false, -1, {}, -1},
    /*  99 */ {kOsc2WaveEnvTimeModAmount, "Osc2WaveEnvTimeModAmount", "Time Mod", 0.5f, 99, 0, true, -1, {}, -1},
    /* 100 */ {kOsc2WaveEnvLevelModSource, "Osc2WaveEnvLevelModSource", "Level Mod", 9, 100, 24, false, -1, {}, -1},
    /* 101 */ {kOsc2WaveEnvLevelModAmount, "Osc2WaveEnvLevelModAmount", "Level Mod", 0.5f, 101, 0, true, -1, {}, -1},
    /* 102 */ {kLfo1Speed, "Lfo1Speed", "Rate", 50.f / 127, 102, 0, false, 124, {}, -1, Entry::LfoRate},
    /* 103 */ {kLfo1Clocked, "Lfo1Clocked", "Sync", 0, 103, 2, false, -1, {}, -1},
    /* 104 */ {kLfo1Ratio, "Lfo1Ratio", "Ratio", 7, 104, 11, false, -1, {}, -1},
    /* 105 */ {kLfo1Humanize, "Lfo1Humanize", "Humanize", 0, 105, 8, false, 127, {}, -1},
    /* 106 */ {kLfo1Symmetry, "Lfo1Symmetry", "Symmetry", 0.5f, 106, 0, true, 126, {}, -1},
    /* 107 */ {kLfo1Waveform, "Lfo1Waveform", "Shape", 0, 107, 5, false, 125, {}, -1},
    /* 108 */ {kLfo1Delay, "Lfo1Delay", "Delay", 0, 108, 0, false, 132, {}, -1, Entry::Steps127},
    /* 109 */ {kLfo1Attack, "Lfo1Attack", "Attack", 0, 109, 0, false, 133, {}, -1, Entry::Steps127},
    /* 110 */ {kLfo1Decay, "Lfo1Decay", "Decay", 0, 110, 0, false, 134, {}, -1, Entry::Steps127},
    /* 111 */ {kLfo1Sync, "Lfo1Sync", "Global", 0, 111, 2, false, 131, {}, -1},
    /* 112 */ {kLfo1RateModSource, "Lfo1RateModSource", "Source", 7, 112, 24, false, 128, {}, -1},
    /* 113 */ {kLfo1RateModAmount, "Lfo1RateModAmount", "Rate Mod", 0.5f, 113, 0, true, 129, {}, -1},
    /* 114 */ {kLfo1LevelModSource, "Lfo1LevelModSource", "Level Mod", 21, 114, 24, false, 130, {}, -1},
    /* 115 */ {kLfo1LevelModAmount, "Lfo1LevelModAmount", "LvlMod Amt", 1, 115, 0, true, -1, {}, -1},
    /* 116 */ {kLfo2Speed, "Lfo2Speed", "Rate", 50.f / 127, 116, 0, false, 135, {}, -1, Entry::LfoRate},
    /* 117 */ {kLfo2Clocked, "Lfo2Clocked", "Sync", 0, 117, 2, false, -1, {}, -1},
    /* 118 */ {kLfo2Ratio, "Lfo2Ratio", "Ratio", 7, 118, 11, false, -1, {}, -1},
    /* 119 */ {kLfo2Humanize, "Lfo2Humanize", "Humanize", 0, 119, 8, false, 138, {}, -1},
    /* 120 */ {kLfo2Symmetry, "Lfo2Symmetry", "Symmetry", 0.5f, 120, 0, true, 137, {}, -1},
    /* 121 */ {kLfo2Waveform, "Lfo2Waveform", "Shape", 0, 121, 5, false, 136, {}, -1},
    /* 122 */ {kLfo2Delay, "Lfo2Delay", "Delay", 0, 122, 0, false, -1, {}, -1, Entry::Steps127},
    /* 123 */ {kLfo2Attack, "Lfo2Attack", "Attack", 0, 123, 0, false, -1, {}, -1, Entry::Steps127},
    /* 124 */ {kLfo2Decay, "Lfo2Decay", "Decay", 0, 124, 0, false, -1, {}, -1, Entry::Steps127},
    /* 125 */ {kLfo2Sync, "Lfo2Sync", "Global", 0, 125, 0, false, -1, {}, -1},
    /* 126 */ {kLfo2PhaseShift, "Lfo2PhaseShift", "Phase Shift", 0, 126, 0, false, -1, {}, -1},
    /* 127 */ {kNoiseVolume, "NoiseVolume", "Noise", 0, 127, 0, false, 50, {}, -1, Entry::OscVolume},
    /* 128 */ {kNoiseVolModSource, "NoiseVolModSource", "Source", 0, 128, 24, false, 168, {}, -1},
    /* 129 */ {kNoiseVolModAmount, "NoiseVolModAmount", "Mod", 0.5f, 129, 0, true, 169, {}, -1},
    /* 130 */ {kASICBug, "ASICBug", "ASIC Bug", 0, 130, 0, false, -1, {}, -1},
    /* 131 */ {kDACFilter, "DACFilter", "DACFilter", 1, 131, 0, false, -1, {}, -1},
    /* 132 */ {kFilterFreq, "FilterFreq", "Cutoff", 1, 132, 0, false, 60, {}, -1, Entry::Steps127},
    /* 133 */ {kFilterReso, "FilterReso", "Reso", 0, 133, 0, false, 61, {}, -1, Entry::Steps127},
    /* 134 */ {kFilterBypass, "FilterBypass", "FiltBypass", 0, 134, 0, false, -1, {}, -1},
    /* 135 */ {kCutoffMod1Source, "CutoffMod1Source", "Source", 0, 135, 24, false, 65, {}, -1},
    /* 136 */ {kCutoffMod1Control, "CutoffMod1Control", "Control", 12, 136, 24, false, 66, {}, -1},
    /* 137 */ {kCutoffMod1Amount, "CutoffMod1Amount", "Mod 1", 0.5f, 137, 0, true, 67, {}, -1},
    /* 138 */ {kCutoffMod2Source, "CutoffMod2Source", "Source", 0, 138, 24, false, 68, {}, -1},
    /* 139 */ {kCutoffMod2Amount, "CutoffMod2Amount", "Mod 2", 0.5f, 139, 0, true, 69, {}, -1},
    /* 140 */ {kResoModSource, "ResoModSource", "Source", 0, 140, 24, false, 70, {}, -1},
    /* 141 */ {kResoModAmount, "ResoModAmount", "Reso Mod", 0.5f, 141, 0, true, 71, {}, -1},
    /* 142 */ {kFilterKeytrkAmnt, "FilterKeytrkAmnt", "Key Track", 0.5f, 142, 0, true, 64, {}, -1},
    /* 143 */ {kFilterEnvAmnt, "FilterEnvAmnt", "Filt Env", 0.5f, 143, 0, true, 62, {}, -1},
    /* 144 */ {kFilterEnvVelAmnt, "FilterEnvVelAmnt", "Env*Velo", 0.5f, 144, 0, true, 63, {}, -1},
    /* 145 */ {kFilterEnvDelay, "FilterEnvDelay", "Delay", 0, 145, 0, false, 85, {}, -1, Entry::Steps127},
    /* 146 */ {kFilterEnvAttack, "FilterEnvAttack", "Attack", 0, 146, 0, false, 86, {}, -1, Entry::Steps127},
    /* 147 */ {kFilterEnvDecay, "FilterEnvDecay", "Decay", 32.f / 127, 147, 0, false, 87, {}, -1, Entry::Steps127},
    /* 148 */ {kFilterEnvSustain, "FilterEnvSustain", "Sustain", 1, 148, 0, false, 88, {}, -1, Entry::Steps127},
    /* 149 */ {kFilterEnvRelease, "FilterEnvRelease", "Release", 16.f / 127, 149, 0, false, 89, {}, -1, Entry::Steps127},
    /* 150 */ {kFilterEnvDelayModSource, "FilterEnvDelayModSource", "Source", 0, 150, 24, false, 90, {}, -1},
    /* 151 */ {kFilterEnvDelayModAmount, "FilterEnvDelayModAmount", "Mod", 0.5f, 151, 0, true, 91, {}, -1},
    /* 152 */ {kFilterEnvAttackModSource, "FilterEnvAttackModSource", "Source", 0, 152, 24, false, 92, {}, -1},
    /* 153 */ {kFilterEnvAttackModAmount, "FilterEnvAttackModAmount", "Mod", 0.5f, 153, 0, true, 93, {}, -1},
    /* 154 */ {kFilterEnvDecayModSource, "FilterEnvDecayModSource", "Source", 0, 154, 24, false, 94, {}, -1},
    /* 155 */ {kFilterEnvDecayModAmount, "FilterEnvDecayModAmount", "Mod", 0.5f, 155, 0, true, 95, {}, -1},
    /* 156 */ {kFilterEnvSustainModSource, "FilterEnvSustainModSource", "Source", 0, 156, 24, false, 96, {}, -1},
    /* 157 */ {kFilterEnvSustainModAmount, "FilterEnvSustainModAmount", "Mod", 0.5f, 157, 0, true, 97, {}, -1},
    /* 158 */ {kFilterEnvReleaseModSource, "FilterEnvReleaseModSource", "Source", 0, 158, 24, false, 98, {}, -1},
    /* 159 */ {kFilterEnvReleaseModAmount, "FilterEnvReleaseModAmount", "Mod", 0.5f, 159, 0, true, 99, {}, -1},
    /* 160 */ {kAmpKeytrkAmnt, "AmpKeytrkAmnt", "Key Track", 0.5f, 160, 0, true, 54, {}, -1},
    /* 161 */ {kAmpEnvAmnt, "AmpEnvAmnt", "Vol Env", 1, 161, 0, true, 52, {}, -1},
    /* 162 */ {kAmpEnvVelAmnt, "AmpEnvVelAmnt", "Env*Velo", 0.5f, 162, 0, true, 53, {}, -1},
    /* 163 */ {kAmpEnvAttack, "AmpEnvAttack", "Attack", 0, 163, 0, false, 72, {}, -1, Entry::Steps127},
    /* 164 */ {kAmpEnvDecay, "AmpEnvDecay", "Decay", 32.f / 127, 164, 0, false, 73, {}, -1, Entry::Steps127},
    /* 165 */ {kAmpEnvSustain, "AmpEnvSustain", "Sustain", 1, 165, 0, false, 74, {}, -1, Entry::Steps127},
    /* 166 */ {kAmpEnvRelease, "AmpEnvRelease", "Release", 16.f / 127, 166, 0, false, 75, {}, -1, Entry::Steps127},
    /* 167 */ {kAmpEnvAttackModSource, "AmpEnvAttackModSource", "Source", 0, 167, 24, false, 76, {}, -1},
    /* 168 */ {kAmpEnvAttackModAmount, "AmpEnvAttackModAmount", "Mod", 0.5f, 168, 0, true, 77, {}, -1},
    /* 169 */ {kAmpEnvDecayModSource, "AmpEnvDecayModSource", "Source", 0, 169, 24, false, 78, {}, -1},
    /* 170 */ {kAmpEnvDecayModAmount, "AmpEnvDecayModAmount", "Mod", 0.5f, 170, 0, true, 79, {}, -1},
    /* 171 */ {kAmpEnvSustainModSource, "AmpEnvSustainModSource", "Source", 0, 171, 24, false, 80, {}, -1},
    /* 172 */ {kAmpEnvSustainModAmount, "AmpEnvSustainModAmount", "Mod", 0.5f, 172, 0, true, 81, {}, -1},
    /* 173 */ {kAmpEnvReleaseModSource, "AmpEnvReleaseModSource", "Source", 0, 173, 24, false, 82, {}, -1},
    /* 174 */ {kAmpEnvReleaseModAmount, "AmpEnvReleaseModAmount", "Mod", 0.5f, 174, 0, true, 83, {}, -1},
    /* 175 */ {kVolumeMod1Source, "VolumeMod1Source", "Source", 0, 175, 24, false, 55, {}, -1},
    /* 176 */ {kVolumeMod1Control, "VolumeMod1Control", "Control", 12, 176, 24, false, 56, {}, -1},
    /* 177 */ {kVolumeMod1Amount, "VolumeMod1Amount", "Mod 1", 0.5f, 177, 0, true, 57, {}, -1},
    /* 178 */ {kVolumeMod2Source, "VolumeMod2Source", "Source", 0, 178, 24, false, 58, {}, -1},
    /* 179 */ {kVolumeMod2Amount, "VolumeMod2Amount", "Mod 2", 0.5f, 179, 0, true, 59, {}, -1},
    /* 180 */ {kSoundVolume, "SoundVolume", "Sound Vol", 90.f / 127, 180, 0, false, 51, {}, -1, Entry::Steps127},
    /* 181 */ {kPanning, "Panning", "Pan", 0.5f, 181, 0, true, 141, {}, -1, Entry::Steps127},
    /* 182 */ {kPanModSource, "PanModSource", "Source", 0, 182, 24, false, 142, {}, -1},
    /* 183 */ {kPanModAmount, "PanModAmount", "Mod", 0.5f, 183, 0, true, 143, {}, -1},
    /* 184 */ {kTemperament, "Temperament", "Tuning", 0, 184, 9, false, 147, {}, -1},
    /* 185 */ {kGlideType, "GlideType", "Type", 0, 185, 7, false, 144, {}, -1},
    /* 186 */ {kGlideMode, "GlideMode", "Mode", 0, 186, 2, false, 146, {}, -1},
    /* 187 */ {kGlideRate, "GlideRate", "Rate", 0, 187, 0, false, 145, {}, -1, Entry::Steps127},
    // Instrument settings (parts 1 to 8 only)
    /* 188 */ {kInstEnable, "InstEnable", "Enable", 1, -1, 3, false, 26, names(kInstEnableNames), -1},
    /* 189 */ {kInstVolume, "InstVolume", "Volume", 1, 188, 0, false, 37, {}, -1},
    /* 190 */ {kInstPan, "InstPan", "Pan", 0.5f, 189, 0, true, 38, {}, -1},
    /* 191 */ {kInstPanMod, "InstPanMod", "Pan Mod", 1, 190, 3, false, 39, {}, -1},
    /* 192 */ {kInstDetune, "InstDetune", "Detune", 0.5f, 191, 0, true, 35, {}, -1},
    /* 193 */ {kInstTranspose, "InstTranspose", "Transp", 24, 192, 49, true, 34, {}, -1},
    /* 194 */ {kInstKeyLimitLow, "InstKeyLimitLow", "Key Low", 0, -1, 128, false, 29, {}, -1},
    /* 195 */ {kInstKeyLimitHigh, "InstKeyLimitHigh", "Key High", 127, -1, 128, false, 30, {}, -1},
    /* 196 */ {kInstVeloLimitLow, "InstVeloLimitLow", "Velo Low", 1, -1, 128, false, 31, {}, -1},
    /* 197 */ {kInstVeloLimitHigh, "InstVeloLimitHigh", "Velo High", 127, -1, 128, false, 32, {}, -1},
    /* 198 */ {kInstVeloCurve, "InstVeloCurve", "Vel Curve", 0, 193, 10, false, 33, {}, -1},
    /* 199 */ {kInstTemperament, "InstTemperament", "Tuning", 0, 194, 9, false, 36, {}, -1},
    /* 200 */ {kInstProgChangeEnable, "InstProgChangeEnable", "Prog Chg", 1, -1, 2, false, 41, {}, -1},
    /* 201 */ {kInstPitchWheelEnable, "InstPitchWheelEnable", "Pitch Bend", 1, -1, 2, false, 42, {}, -1},
    /* 202 */ {kInstModWheelEnable, "InstModWheelEnable", "Wheel", 1, -1, 2, false, 43, {}, -1},
    /* 203 */ {kInstChanPressEnable, "InstChanPressEnable", "Ch Press", 1, -1, 2, false, 44, {}, -1},
    /* 204 */ {kInstAfterTouchEnable, "InstAfterTouchEnable", "Poly AT", 1, -1, 2, false, 45, {}, -1},
    /* 205 */ {kInstVolControlEnable, "InstVolControlEnable", "Vol Cntrl", 1, -1, 2, false, 46, {}, -1},
    /* 206 */ {kInstPanControlEnable, "InstPanControlEnable", "Pan Cntrl", 1, -1, 2, false, 47, {}, -1},
    /* 207 */ {kInstSusPedEnable, "InstSusPedEnable", "Sus Ped", 1, -1, 2, false, 48, {}, -1},
    /* 208 */ {kInstVoiceAllocMode, "InstVoiceAllocMode", "Voices", 0, 195, 7, false, 49, {}, -1},
    // Multi settings
    /* 209 */ {kMultiMode, "MultiMode", "Active", 0, -1, 2, false, -1, names(kMultiModeNames), -1},
    /* 210 */ {kMultiVolume, "MultiVolume", "Volume", 1, 196, 0, false, 0, {}, -1},
    /* 211 */ {kMultiControlW, "MultiControlW", "W", 20, 197, 121, false, 1, {}, -1},
    /* 212 */ {kMultiControlX, "MultiControlX", "X", 21, 198, 121, false, 2, {}, -1},
    /* 213 */ {kMultiControlY, "MultiControlY", "Y", 22, 199, 121, false, 3, {}, -1},
    /* 214 */ {kMultiControlZ, "MultiControlZ", "Z", 23, 200, 121, false, 4, {}, -1},
    /* 215 */ {kMultiInstCount, "MultiInstCount", "Count", 0, -1, 8, false, 6, names(kInstCountNames), -1},
    // Global settings
    /* 216 */ {kMasterVolume, "MasterVolume", "Volume", 1, 201, 0, false, -1, {}, -1, Entry::Steps127},
    /* 217 */ {kStereoWidth, "StereoWdith", "St Width", 1, 202, 0, false, -1, {}, -1},
    /* 218 */ {kMasterTune, "MasterTune", "Master", 0.5f, 203, 0, true, -1, {}, -1},
    /* 219 */ {kControlW, "ControlW", "W", 20, 204, 121, false, -1, {}, -1},
    /* 220 */ {kControlX, "ControlX", "X", 21, 205, 121, false, -1, {}, -1},
    /* 221 */ {kControlY, "ControlY", "Y", 22, 206, 121, false, -1, {}, -1},
    /* 222 */ {kControlZ, "ControlZ", "Z", 23, 207, 121, false, -1, {}, -1},
    /* 223 */ {kCutoffCalib1, "CutoffCalib1", "Cutoff 1", 0.5f, 208, 0, true, -1, {}, -1},
    /* 224 */ {kCutoffCalib2, "CutoffCalib2", "Cutoff 2", 0.5f, 209, 0, true, -1, {}, -1},
    /* 225 */ {kCutoffCalib3, "CutoffCalib3", "Cutoff 3", 0.5f, 210, 0, true, -1, {}, -1},
    /* 226 */ {kCutoffCalib4, "CutoffCalib4", "Cutoff 4", 0.5f, 211, 0, true, -1, {}, -1},
    /* 227 */ {kCutoffCalib5, "CutoffCalib5", "Cutoff 5", 0.5f, 212, 0, true, -1, {}, -1},
    /* 228 */ {kCutoffCalib6, "CutoffCalib6", "Cutoff 6", 0.5f, 213, 0, true, -1, {}, -1},
    /* 229 */ {kCutoffCalib7, "CutoffCalib7", "Cutoff 7", 0.5f, 214, 0, true, -1, {}, -1},
    /* 230 */ {kCutoffCalib8, "CutoffCalib8", "Cutoff 8", 0.5f, 215, 0, true, -1, {}, -1},
    /* 231 */ {kResoCalib1, "ResoCalib1", "Reso 1", 0.5f, 216, 0, true, -1, {}, -1},
    /* 232 */ {kResoCalib2, "ResoCalib2", "Reso 2", 0.5f, 217, 0, true, -1, {}, -1},
    /* 233 */ {kResoCalib3, "ResoCalib3", "Reso 3", 0.5f, 218, 0, true, -1, {}, -1},
    /* 234 */ {kResoCalib4, "ResoCalib4", "Reso 4", 0.5f, 219, 0, true, -1, {}, -1},
    /* 235 */ {kResoCalib5, "ResoCalib5", "Reso 5", 0.5f, 220, 0, true, -1, {}, -1},
    /* 236 */ {kResoCalib6, "ResoCalib6", "Reso 6", 0.5f, 221, 0, true, -1, {}, -1},
    /* 237 */ {kResoCalib7, "ResoCalib7", "Reso 7", 0.5f, 222, 0, true, -1, {}, -1},
    /* 238 */ {kResoCalib8, "ResoCalib8", "Reso 8", 0.5f, 223, 0, true, -1, {}, -1},
    /* 239 */ {kSV1Revision, "SV1Revision", "Revision", 0, 224, 2, false, -1, {}, -1},
    /* 240 */ {kSV1OriginalMode, "SV1OriginalMode", "True SV1", 1, 225, 2, false, -1, {}, -1},
    // The plug-in's own settings
    /* 241 */ {kSoloOsc, "SoloOsc", "Solo Osc", 0, 226, 3, false, -1, {}, -1},
    /* 242 */ {kSelectedInstrument, "SelectedInstrument", "Instrument", 0, -1, 8, false, -1, names(kInstrumentNames), -1},
    /* 243 */ {kSendLiveParamsToHW, "SendLiveParamsToHW", "Live Mode", 0, -1, 2, false, -1, {}, -1},
    /* 244 */ {kForwardMidiToHW, "ForwardMIDIToHW", "Fwd Input", 0, -1, 2, false, -1, {}, -1},
    /* 245 */ {kKeyboardHorizMode, "KeyboardHorizMode", "Horizontal", 1, -1, 3, false, -1, names(kHorizModeNames), -1},
    /* 246 */ {kKeyboardVertMode, "KeyboardVertMode", "Vertical", 1, -1, 2, false, -1, names(kVertModeNames), -1},
    /* 247 */ {kKeyboardScale, "KeyboardScale", "Scale", 5, -1, 24, false, -1, {}, -1},
    /* 248 */ {kKeyboardRoot, "KeyboardRoot", "Root", 0, -1, 12, false, -1, names(kRootNames), -1},
    /* 249 */ {kKeyboardSize, "KeyboardSize", "Range", 0.5f, -1, 0, false, -1, {}, -1},
    /* 250 */ {kKeyboardOffset, "KeyboardOffset", "Offset", 27.f / 58, -1, 0, false, -1, {}, -1},
    /* 251 */ {kMutate1, "Mutate1", "Waves", 0.25f, -1, 0, false, -1, {}, -1},
    /* 252 */ {kMutate2, "Mutate2", "Pitch", 0.1f, -1, 0, false, -1, {}, -1},
    /* 253 */ {kMutate3, "Mutate3", "Mix/Filter", 0.25f, -1, 0, false, -1, {}, -1},
    /* 254 */ {kMutate4, "Mutate4", "LFOs", 0.25f, -1, 0, false, -1, {}, -1},
    /* 255 */ {kMutate5, "Mutate5", "Envelopes", 0.75f, -1, 0, false, -1, {}, -1},
    /* 256 */ {kMutate6, "Mutate6", "Everything", 1, -1, 0, false, -1, {}, -1},
    /* 257 */ {kDev1, "Dev1", "Test 1", 0.5f, 1497, 0, false, -1, {}, -1},
    /* 258 */ {kDev2, "Dev2", "Test 2", 0.5f, 1498, 0, false, -1, {}, -1},
    /* 259 */ {kDev3, "Dev3", "Test 3", 0.5f, 1499, 0, false, -1, {}, -1},
};
// clang-format on

namespace {

// Rows are looked up by record value everywhere below (Infos[index], rule[index]), so each row's
// record must equal its position; this constexpr loop over all kNumInfos rows checks that when the
// file compiles.
constexpr bool everyRowNamedByItsIndex() {
    for (int i = 0; i < DSPParams::kNumInfos; ++i)
        if (DSPParams::Infos[i].record != i)
            return false;
    return true;
}
static_assert(everyRowNamedByItsIndex(), "a record name does not match its row: renumber names and rows together");

// --- rule tables ------------------------------------------------------------
// Each conversion picks a rule per record; the rules are given as lists of
// record ranges and expanded into one entry per record at compile time.

struct Span {
    // Not explicit, so a bare number in a rule list names a single record: 132 becomes the span
    // 132 to 132, while {30, 45} is the inclusive span 30 to 45.
    constexpr Span(int only) : first(only), last(only) {}
    constexpr Span(int from, int to) : first(from), last(to) {}
    int first;
    int last;
};

template <typename Rule>
struct RuleSpans {
    Rule rule;
    std::initializer_list<Span> spans;
};

template <typename Rule>
struct RuleTable {
    // One rule per record. A record no list names keeps the value-initialised rule, which is
    // enumerator 0: Text::Generic, FromHw::Zero or false.
    std::array<Rule, DSPParams::kNumInfos> rule{};
    // Which records some list names; read by the overlap check and by listsAllUpTo.
    std::array<bool, DSPParams::kNumInfos> listed{};
    bool overlap = false; // a record named by two lists
    // Set by a span that starts below 0, ends at or past kNumInfos or runs backwards; such a span
    // is skipped whole, not clipped to the table.
    bool outOfRange = false;

    // True when every record from 0 to last is named by some list. Only the decoding table is
    // checked with this, over the whole table.
    constexpr bool listsAllUpTo(int last) const {
        for (int i = 0; i <= last; ++i)
            if (!listed[i])
                return false;
        return true;
    }
};

// Expands the lists in the order written into one rule per record. A record named twice takes the
// rule of the later list and raises overlap, so the static assertion after each table turns such a
// repeat into a compile error instead of a silent override.
template <typename Rule>
constexpr RuleTable<Rule> makeRules(std::initializer_list<RuleSpans<Rule>> lists) {
    RuleTable<Rule> t;
    for (const RuleSpans<Rule>& list : lists) {
        for (const Span& s : list.spans) {
            if (s.first < 0 || s.last >= DSPParams::kNumInfos || s.first > s.last) {
                t.outOfRange = true;
                continue;
            }
            for (int i = s.first; i <= s.last; ++i) {
                if (t.listed[i])
                    t.overlap = true;
                t.listed[i] = true;
                t.rule[i] = list.rule;
            }
        }
    }
    return t;
}

// The display format of a record's value, where m is the 7-bit level from level7. Records listed
// nowhere in kTextRules print by the Generic rule.
enum class Text : unsigned char {
    Generic,     // engine value names, own names, else "%.2f"
    Level7,      // m, 0 to 127
    Bipolar7,    // m - 64
    Calibration, // -10.0 % to 10.0 %
    Index,       // the index
    Point,       // the index + 1
    OscLevel,    // 0 to 7
    VolMod,      // -7 to +7
    Wavetable,   // number and name
    Wave,        // 0 to 63
    Start,       // "free" or m
    LfoRate,     // 1 to 127
    Pan,         // L64 .. M00 .. R63
    Note,        // C-2 to G8
    Phase,       // degrees
    Width,       // "mono", m, "full"
    ScaleType,   // scale type name
};

// clang-format off
constexpr RuleTable<Text> kTextRules = makeRules<Text>({
    {Text::Level7, {{30, 45}, {82, 97}, {108, 110}, {122, 124}, 132, 133, {145, 149}, {163, 166}, 180, 187, 189, 210, 216}},
    {Text::Bipolar7, {2, 7, 9, 18, 20, {24, 26}, 47, 49, 52, 57, 59, 69, 71, {76, 78}, 99, 101, 106, 113, 120, 137,
                      139, {141, 144}, 151, 153, 155, 157, {159, 162}, 168, 170, 172, 174, 177, 179, 183, 192, 218}},
    {Text::Calibration, {{223, 238}}},
    {Text::Index, {10, 60, 196, 197}},
    {Text::Point, {27, 28, 79, 80}},
    {Text::OscLevel, {21, 73, 127}},
    {Text::VolMod, {23, 75, 129}},
    {Text::Wavetable, {11, 62}},
    {Text::Wave, {12, 63}},
    {Text::Start, {13, 64}},
    {Text::LfoRate, {102, 116}},
    {Text::Pan, {181, 190}},
    {Text::Note, {194, 195}},
    {Text::Phase, {126}},
    {Text::Width, {217}},
    {Text::ScaleType, {247}},
});
// clang-format on
static_assert(!kTextRules.overlap && !kTextRules.outOfRange, "text rules name a record twice");

// How ConvertFromHW turns an instrument byte b into a record value; the formulas are before the
// final clamp to the record's last step. Unlike the text rules, every record must be listed here,
// the ones without a byte under Zero.
enum class FromHw : unsigned char {
    // Decodes to 0 whatever the byte.
    Zero,
    Level7,        // b / 128
    Source,        // b below 24, else 0
    SustainSource, // b below 24, else 21
    Controller,    // b below 121, else 0
    OscLevel,      // b / 16 / 8
    VolMod,        // (b - 8) / 112 on the grid of 8, else the centre
    Octave,        // b / 16
    Semitone,      // b / 8
    Wave,          // b / 64
    Index,         // b
};

// clang-format off
constexpr RuleTable<FromHw> kFromHwRules = makeRules<FromHw>({
    {FromHw::Level7, {2,   7,   9,   13,  18,  20,  {24, 26}, {30, 45}, 47,  49,  52,  57,         59,  64,
                      69,  71,  {76, 78}, {82, 97}, 99,  101, 102, 106, {108, 110}, 113, 116, 120, 132, 133,
                      137, 139, {141, 149}, 151, 153, 155, 157, {159, 166}, 168, 170, 172, 174, 177, 179,
                      180, 181, 183, 187, 189, 190, 192, 210}},
    {FromHw::Source, {5,   6,   8,   16,  17,  19,  22,  46,  48,  55,  56,  58,  67,  68,  70,  74,  98,  100,
                      112, 114, 128, 135, 136, 138, 140, 150, 152, 154, 158, 167, 169, 171, 173, 175, 176, 178, 182}},
    {FromHw::SustainSource, {156}},
    {FromHw::Controller, {{211, 214}, {219, 222}}},
    {FromHw::OscLevel, {21, 73, 127}},
    {FromHw::VolMod, {23, 75, 129}},
    {FromHw::Octave, {0, 50}},
    {FromHw::Semitone, {1, 51}},
    {FromHw::Wave, {12, 63}},
    {FromHw::Index, {3,   4,   10,  11,  14,  {27, 29}, 53,  54,  60,  61,         65,  72,
                     105, 107, 111, 119, 121, {184, 186}, 188, 191, {193, 208}, 215}},
    {FromHw::Zero, {15, 62, 66, {79, 81}, 103, 104, 115, 117, 118, {122, 126}, 130, 131, 134, 209, {216, 218},
                    {223, DSPParams::kNumInfos - 1}}},
});
// clang-format on
static_assert(!kFromHwRules.overlap && !kFromHwRules.outOfRange, "hardware rules name a record twice");
// Zero is enumerator 0 and would also be the default of an unlisted record, so this assertion is
// what makes a record left out of every list a compile error.
static_assert(kFromHwRules.listsAllUpTo(DSPParams::kNumInfos - 1), "a record has no hardware rule");

// Records listed here report false from CanAutomate; every record not listed keeps the default
// false rule and stays automatable.
constexpr RuleTable<bool> kNotAutomatable = makeRules<bool>({
    {true, {15, 62, 66, {79, 101}, {122, 125}, 130, 131, 134, {219, 222}, {240, 244}, {257, 259}}},
});
static_assert(!kNotAutomatable.overlap && !kNotAutomatable.outOfRange, "automation list names a record twice");

// --- value helpers ----------------------------------------------------------

// Integer part (toward zero); values no int can hold, and NaN, map to the
// ends of the int range so that every later clamp stays defined.
int truncToInt(double v) {
    // The negated test also catches NaN, for which both comparisons are false; since NaN > 0 is
    // false as well, NaN returns the lowest int. Example: 3e9 gives 2147483647 and -3e9 gives
    // -2147483648.
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return v > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(v);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The step index of a discrete value.
int indexOf(float value) { return truncToInt(static_cast<double>(value) + 0.0001); }

// The 7-bit level of a continuous value: integer part of 128v, 0 to 127.
int level7(float value) { return clampInt(truncToInt(128.0f * value), 0, 127); }

// Eight oscillator volume steps, the value times 8 truncated: the default 4/7 gives 4.57, step 4;
// 1.0 gives 8, clamped to 7.
int oscLevel(float value) { return clampInt(truncToInt(8.0f * value), 0, 7); }
// 64 wave positions, the value times 64 truncated: 0.5 gives 32 and 1.0 clamps to 63.
int wave64(float value) { return clampInt(truncToInt(64.0f * value), 0, 63); }

// Volume-modulation step k, 0 to 112 (the product in float, the rounding
// guard in double).
int volModStep(float value) { return clampInt(truncToInt(static_cast<double>(112.0f * value) + 0.0001), 0, 112); }

// Each public function tests this first, so a negative or too large index never reaches Infos or a
// rule table.
bool inTable(int index) { return index >= 0 && index < DSPParams::kNumInfos; }

} // namespace

// --- value texts --------------------------------------------------------------

void DSPParams::PrintParam(int index, float value, char* buf) {
    // Called on every print, before the Generic rule may read tul::Param::infos or call
    // PrintValue.
    tul::Param::Init();
    buf[0] = 0;
    // An index outside the table leaves empty, terminated text.
    if (!inTable(index)) {
        buf[kTextSize - 1] = 0;
        return;
    }
    // Read only by the ScaleType and Generic rules.
    const Info& info = Infos[index];
    // Computed once for every rule, used or not. The integer part of 128 times the value, clamped:
    // 0.5 gives 64, 1.0 gives 127.
    const int m = level7(value);
    // Unlisted records fall to Generic, so a new record needs an entry in kTextRules only when it
    // wants another format.
    switch (kTextRules.rule[index]) {
    // The level itself: the sound volume default 90/127 is 0.70866, times 128 is 90.7, shown as
    // 90.
    case Text::Level7: std::snprintf(buf, kTextSize, "%d", m); break;
    // Centred on 64 with an explicit sign except at the centre: m 64 prints 0, 70 prints +6, 0
    // prints -64 and 127 prints +63.
    case Text::Bipolar7: std::snprintf(buf, kTextSize, m == 64 ? "%d" : "%+d", m - 64); break;
    // A linear map of 0 to 1 onto -10 to 10 percent with one decimal: 0.5 prints 0.0 %, 0.75
    // prints 5.0 %, 1.0 prints 10.0 %.
    case Text::Calibration: std::snprintf(buf, kTextSize, "%.1f %%", static_cast<double>(20.0f * value - 10.0f)); break;
    case Text::Index: std::snprintf(buf, kTextSize, "%d", indexOf(value)); break;
    // The step counted from 1, so loop point index 0 prints 1 and 7 prints 8; widening to long
    // long keeps the + 1 defined even when indexOf returned the largest int.
    case Text::Point: std::snprintf(buf, kTextSize, "%lld", static_cast<long long>(indexOf(value)) + 1); break;
    case Text::OscLevel: std::snprintf(buf, kTextSize, "%d", oscLevel(value)); break;
    // Steps of 8 on the 0 to 112 scale: value 0.5 gives step 56 and (56 + 8) / 8 - 8 = 0, printed
    // +0; 1.0 gives 112 and +7; 0 gives step 0 and -7.
    case Text::VolMod: std::snprintf(buf, kTextSize, "%+d", (volModStep(value) + 8) / 8 - 8); break;
    case Text::Wavetable: {
        // Clamped so any value indexes an existing name; the number shown counts from 1 in two
        // digits, so index 0 shows 01 before its name.
        const int t = clampInt(indexOf(value), 0, dsp::kSelectableTables - 1);
        std::snprintf(buf, kTextSize, "%02d       %s", t + 1, dsp::SV1WavetableNames[t]);
        break;
    }
    case Text::Wave: std::snprintf(buf, kTextSize, "%d", wave64(value)); break;
    // Level 0 prints free; any other level prints as its number.
    case Text::Start:
        if (m == 0)
            std::snprintf(buf, kTextSize, "free");
        else
            std::snprintf(buf, kTextSize, "%d", m);
        break;
    // Levels 0 and 1 both print 1, so the text runs from 1 to 127.
    case Text::LfoRate: std::snprintf(buf, kTextSize, "%d", m == 0 ? 1 : m); break;
    // Level 64 is the middle: 0 prints L64, 63 prints L1, 64 prints M00, 65 prints R1 and 127
    // prints R63.
    case Text::Pan:
        if (m < 64)
            std::snprintf(buf, kTextSize, "L%d", 64 - m);
        else if (m == 64)
            std::snprintf(buf, kTextSize, "M00");
        else
            std::snprintf(buf, kTextSize, "R%d", m - 64);
        break;
    case Text::Note: {
        // Key numbers outside 0 to 127 cannot be set; they show the nearest key.
        const int key = clampInt(indexOf(value), 0, 127);
        // The name comes from the entries that follow the selectable tables in the same array,
        // cycling every 12 keys; the octave is key / 12 - 2, so key 0 is in octave -2 and key 60
        // in octave 3.
        std::snprintf(buf, kTextSize, "%s%d", dsp::SV1WavetableNames[dsp::kSelectableTables + key % 12], key / 12 - 2);
        break;
    }
    case Text::Phase: {
        // The value spans 0 to 180 degrees: 0.5 prints 90, and anything below 1/180 truncates to 0
        // and prints off.
        const int degrees = truncToInt(180.0f * value);
        if (degrees == 0)
            std::snprintf(buf, kTextSize, "off");
        else
            std::snprintf(buf, kTextSize, "%d", degrees);
        break;
    }
    case Text::Width:
        // The two ends get words: level 0 prints mono, 127 prints full, anything between prints
        // its number.
        if (m == 0)
            std::snprintf(buf, kTextSize, "mono");
        else if (m == 127)
            std::snprintf(buf, kTextSize, "full");
        else
            std::snprintf(buf, kTextSize, "%d", m);
        break;
    case Text::ScaleType:
        // Clamped to the record's own step count (24 for KeyboardScale), so an out-of-range value
        // prints the first or last type name.
        std::snprintf(buf, kTextSize, "%s", tul::Scale::TypeNames[clampInt(indexOf(value), 0, info.numValues - 1)]);
        break;
    case Text::Generic:
        // Order of preference: the engine's own text when the record's pid is a discrete engine
        // parameter, then the record's own names when their count equals numValues, then the bare
        // value with two decimals.
        if (info.pid >= 0 && info.pid < tul::kNumParams && tul::Param::infos[info.pid].type == tul::kParamDiscrete)
            tul::Param::PrintValue(info.pid, buf, kTextSize, value, nullptr);
        else if (info.numValues > 0 && info.valueNames.size() == info.numValues)
            std::snprintf(buf, kTextSize, "%s", info.valueNames[clampInt(indexOf(value), 0, info.numValues - 1)]);
        else
            std::snprintf(buf, kTextSize - 1, "%.2f", static_cast<double>(value));
        break;
    }
    // Terminates the text at the buffer's end whatever branch ran.
    buf[kTextSize - 1] = 0;
}

// --- hardware bytes -----------------------------------------------------------

unsigned char DSPParams::CanSendToHW(int index, float value, unsigned short& number, unsigned char& byte) {
    // Returns 0 when nothing is to be sent, 1 when number is a sound parameter's hardware number,
    // 2 when it is a global setting number; number and byte are written only with a nonzero
    // return.
    if (!inTable(index))
        return 0;
    // The Info row is read only by the sound-parameter path below.
    const Info& info = Infos[index];

    // Only records before kFirstInstrument that carry a hardware number take this path; the cases
    // below give the byte the scale the instrument uses for that record.
    if (index < kFirstInstrument && info.hwNumber != -1) {
        int b;
        switch (index) {
        case 12:
        // The wave position itself: value 0.5 sends 32, which FromHw::Wave reads back as 32 / 64 =
        // 0.5.
        case 63: b = wave64(value); break;
        case 21:
        case 73:
        // The volume step in the upper bits: the default 4/7 gives step 4 and byte 64, which
        // ConvertFromHW reads back as 4 / 8 = 0.5, the same step.
        case 127: b = oscLevel(value) * 16; break;
        case 23:
        case 75:
        // Shifts the step by 8 and rounds down to a multiple of 8: value 0.5 gives step 56 and
        // byte 64, 0 gives 8, 1.0 gives 120, exactly the bytes FromHw::VolMod accepts.
        case 129: b = (volModStep(value) + 8) & ~7; break;
        // Octave index times 16: the default 2 sends 32, which FromHw::Octave reads back as 32 /
        // 16 = 2.
        case 0:
        case 50:
            // Modular arithmetic: an index outside the record's range keeps
            // its low bits instead of overflowing.
            b = static_cast<int>((static_cast<unsigned>(indexOf(value)) * 16u) & 0xffu);
            break;
        case 1:
        // Semitone index times 8: index 12 sends 96, read back as 96 / 8 = 12.
        case 51: b = static_cast<int>((static_cast<unsigned>(indexOf(value)) * 8u) & 0xffu); break;
        // Oscillator 1's wavetable byte is the table index clamped to the selectable range, not
        // its low 8 bits.
        case 11: b = clampInt(indexOf(value), 0, dsp::kSelectableTables - 1); break;
        default:
            // Other records: continuous ones send their 7-bit level, discrete ones the low 8 bits
            // of their step index, so a pitch-bend range of 2 sends 2.
            b = info.numValues == 0 ? level7(value) : static_cast<int>(static_cast<unsigned>(indexOf(value)) & 0xffu);
            break;
        }
        number = static_cast<unsigned short>(info.hwNumber);
        byte = static_cast<unsigned char>(b);
        return 1;
    }

    // The LFO 2 phase has a program byte of its own scale (0 to 90) and no
    // hardware number in the table, as the instrument cannot send it back.
    if (index == 126) {
        number = 139;
        // Value 0.5 sends 45 and 1.0 sends 90; values outside 0 to 1 are clamped to that scale.
        byte = static_cast<unsigned char>(clampInt(truncToInt(90.0f * value), 0, 90));
        return 1;
    }

    // Master volume, stereo width and master tune go out as global numbers 0, 1 and 2, each with
    // its 7-bit level.
    if (index >= 216 && index <= 218) {
        number = static_cast<unsigned short>(index - 216);
        byte = static_cast<unsigned char>(level7(value));
        return 2;
    }
    if (index >= 219 && index <= 222) {
        // Global number 3 is not used: the controllers sit at 4 to 7.
        number = static_cast<unsigned short>(index - 219 + 4);
        // A controller index above 120 sends 120, the last of the records' 121 steps.
        byte = static_cast<unsigned char>(clampInt(indexOf(value), 0, 120));
        return 2;
    }
    // Every other record sends nothing and leaves number and byte untouched.
    return 0;
}

// Decodes a byte into the float a record stores; an index outside the table gives 0.
float DSPParams::ConvertFromHW(int index, unsigned char b) {
    if (!inTable(index))
        return 0.0f;
    // Rules that produce a step index set v and go on to the clamp below; rules with their own
    // scale return at once.
    float v = 0.0f;
    switch (kFromHwRules.rule[index]) {
    case FromHw::Zero: return 0.0f;
    // Bytes above 127 read as 127, so the result stays below 1: 127 gives 0.9921875, 64 gives 0.5.
    case FromHw::Level7: return static_cast<float>(b > 127 ? 127 : b) / 128.0f;
    // Bytes 24 and above are not sources and read as source 0.
    case FromHw::Source: v = b < 24 ? b : 0; break;
    // Used only by the filter envelope sustain modulation source: a byte of 24 or more falls back
    // to source 21 instead of 0.
    case FromHw::SustainSource: v = b < 24 ? b : 21; break;
    // Controller bytes 121 and above read as 0.
    case FromHw::Controller: v = b < 121 ? b : 0; break;
    // Byte 64 gives step 4 and 0.5; byte 255 gives 15, clamped to 7, and 0.875.
    case FromHw::OscLevel: return static_cast<float>(b / 16 > 7 ? 7 : b / 16) / 8.0f;
    case FromHw::VolMod:
        // Only the bytes CanSendToHW produces (8, 16 and so on to 120) map back: 64 gives 56 / 112
        // = 0.5; any other byte, 0 and 12 included, reads as the centre 0.5.
        if (b >= 8 && b <= 120 && b % 8 == 0)
            return static_cast<float>(b - 8) / 112.0f;
        return 0.5f;
    // Byte 255 gives 15, which the clamp below lowers to 4, the last of the octave's 5 steps.
    case FromHw::Octave: v = b / 16; break;
    case FromHw::Semitone: v = b / 8; break;
    case FromHw::Wave: return static_cast<float>(b > 63 ? 63 : b) / 64.0f;
    // The byte is the step: a pitch-bend range byte of 200 becomes 12 after the clamp below, its
    // 13 values running 0 to 12.
    case FromHw::Index: v = b; break;
    }
    // A byte from a file must not give a value beyond the record's range.
    const int numValues = Infos[index].numValues;
    // A record with numValues 0 keeps v unchanged; discrete records are held at their last step.
    if (numValues > 0 && v > static_cast<float>(numValues - 1))
        v = static_cast<float>(numValues - 1);
    return v;
}

// Indexes outside the table report true; inside it, only the records listed in kNotAutomatable
// report false.
bool DSPParams::CanAutomate(int index) { return !inTable(index) || !kNotAutomatable.rule[index]; }
