#include "synth/DSPParams.h"

#include "engine/params.h"
#include "engine/scale.h"
#include "synth/synthdata.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

template <std::size_t N>
constexpr DSPParams::ValueNames names(const char* const (&list)[N]) {
    return {list, static_cast<int>(N)};
}

const char* const kInstEnableNames[] = {"Off", "On", "Solo"};
const char* const kMultiModeNames[] = {"Single", "Multi"};
const char* const kInstCountNames[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kInstrumentNames[] = {"Inst 1", "Inst 2", "Inst 3", "Inst 4",
                                        "Inst 5", "Inst 6", "Inst 7", "Inst 8"};
const char* const kHorizModeNames[] = {"Fixed", "Gliss", "Slide"};
const char* const kVertModeNames[] = {"Off", "Poly AT"};
const char* const kRootNames[] = {"C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                  "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B"};

} // namespace

// Columns: id, label, default, pid, number of values (0 = continuous),
// bipolar, hardware number, own value names, init-sound value.
const DSPParams::Info DSPParams::Infos[DSPParams::kNumInfos] = {
    // Sound (one set per part 0 to 8)
    /*   0 */ {"Osc1Octave", "Octave", 2, 0, 5, true, 0, {}, -1},
    /*   1 */ {"Osc1Semitone", "Semitone", 0, 1, 13, false, 1, {}, -1},
    /*   2 */ {"Osc1Detune", "Detune", 0.5f, 2, 0, true, 2, {}, -1},
    /*   3 */ {"Osc1PBRange", "Pitch Bend", 2, 3, 13, false, 3, {}, -1},
    /*   4 */ {"Osc1PitchMode", "Mode", 0, 4, 2, false, 4, {}, -1},
    /*   5 */ {"Osc1Mod1Source", "Source", 0, 5, 24, false, 5, {}, -1},
    /*   6 */ {"Osc1Mod1Control", "Control", 12, 6, 24, false, 6, {}, -1},
    /*   7 */ {"Osc1Mod1Amount", "Mod 1", 0.5f, 7, 0, true, 7, {}, 0.65625f},
    /*   8 */ {"Osc1Mod2Source", "Source", 0, 8, 24, false, 8, {}, -1},
    /*   9 */ {"Osc1Mod2Amount", "Mod 2", 0.5f, 9, 0, true, 9, {}, -1},
    /*  10 */ {"Osc1Mod2Quantize", "Quantize", 0, 10, 8, false, 10, {}, -1},
    /*  11 */ {"Osc1Wavetable", "Wavetable", 0, 11, 88, false, 23, {}, -1},
    /*  12 */ {"Osc1Wave", "Wave", 0, 12, 0, false, 24, {}, -1},
    /*  13 */ {"Osc1Startwample", "Start", 1.f / 127, 13, 0, false, 25, {}, -1},
    /*  14 */ {"Osc1WaveMode", "Mode", 1, 14, 2, false, 34, {}, -1},
    /*  15 */ {"Osc1LimitWaves", "Limit", 0, 15, 2, false, -1, {}, -1},
    /*  16 */ {"Osc1WaveMod1Source", "Source", 0, 16, 24, false, 29, {}, -1},
    /*  17 */ {"Osc1WaveMod1Control", "Control", 12, 17, 24, false, 30, {}, -1},
    /*  18 */ {"Osc1WaveMod1Amount", "Mod 1", 0.5f, 18, 0, true, 31, {}, -1},
    /*  19 */ {"Osc1WaveMod2Source", "Source", 0, 19, 24, false, 32, {}, -1},
    /*  20 */ {"Osc1WaveMod2Amount", "Mod 2", 0.5f, 20, 0, true, 33, {}, -1},
    /*  21 */ {"Osc1Volume", "Osc 1 Vol", 4.f / 7, 21, 0, false, 48, {}, -1},
    /*  22 */ {"Osc1VolModSource", "Source", 0, 22, 24, false, 164, {}, -1},
    /*  23 */ {"Osc1VolModAmount", "Mod", 0.5f, 23, 0, true, 165, {}, -1},
    /*  24 */ {"Osc1WaveKeytrkAmnt", "Key Track", 0.5f, 24, 0, true, 28, {}, -1},
    /*  25 */ {"Osc1WaveEnvAmnt", "Wave Env", 0.5f, 25, 0, true, 26, {}, -1},
    /*  26 */ {"Osc1WaveEnvVelAmnt", "Env*Velo", 0.5f, 26, 0, true, 27, {}, -1},
    /*  27 */ {"Osc1WaveEnvKeyOffPt", "Key Off Pt", 1, 27, 8, false, 121, {}, -1},
    /*  28 */ {"Osc1WaveEnvLoopPt", "Loop Pt", 0, 28, 8, false, 122, {}, -1},
    /*  29 */ {"Osc1WaveEnvLoopMode", "Loop", 0, 29, 2, false, 123, {}, -1},
    /*  30 */ {"Osc1WaveEnvPt1Time", "Time 1", 0.25f, 30, 0, false, 101, {}, -1},
    /*  31 */ {"Osc1WaveEnvPt1Val", "Level 1", 1, 31, 0, false, 102, {}, -1},
    /*  32 */ {"Osc1WaveEnvPt2Time", "Time 2", 0.25f, 32, 0, false, 103, {}, -1},
    /*  33 */ {"Osc1WaveEnvPt2Val", "Level 2", 0.5f, 33, 0, false, 104, {}, -1},
    /*  34 */ {"Osc1WaveEnvPt3Time", "Time 3", 0.125f, 34, 0, false, 105, {}, -1},
    /*  35 */ {"Osc1WaveEnvPt3Val", "Level 3", 0, 35, 0, false, 106, {}, -1},
    /*  36 */ {"Osc1WaveEnvPt4Time", "Time 4", 0, 36, 0, false, 107, {}, -1},
    /*  37 */ {"Osc1WaveEnvPt4Val", "Level 4", 0, 37, 0, false, 108, {}, -1},
    /*  38 */ {"Osc1WaveEnvPt5Time", "Time 5", 0, 38, 0, false, 109, {}, -1},
    /*  39 */ {"Osc1WaveEnvPt5Val", "Level 5", 0, 39, 0, false, 110, {}, -1},
    /*  40 */ {"Osc1WaveEnvPt6Time", "Time 6", 0, 40, 0, false, 111, {}, -1},
    /*  41 */ {"Osc1WaveEnvPt6Val", "Level 6", 0, 41, 0, false, 112, {}, -1},
    /*  42 */ {"Osc1WaveEnvPt7Time", "Time 7", 0, 42, 0, false, 113, {}, -1},
    /*  43 */ {"Osc1WaveEnvPt7Val", "Level 7", 0, 43, 0, false, 114, {}, -1},
    /*  44 */ {"Osc1WaveEnvPt8Time", "Time 8", 0, 44, 0, false, 115, {}, -1},
    /*  45 */ {"Osc1WaveEnvPt8Val", "Level 8", 0, 45, 0, false, 116, {}, -1},
    /*  46 */ {"Osc1WaveEnvTimeModSource", "Source", 6, 46, 24, false, 117, {}, -1},
    /*  47 */ {"Osc1WaveEnvTimeModAmount", "Time Mod", 0.5f, 47, 0, true, 118, {}, -1},
    /*  48 */ {"Osc1WaveEnvLevelModSource", "Source", 9, 48, 24, false, 119, {}, -1},
    /*  49 */ {"Osc1WaveEnvLevelModAmount", "Level Mod", 0.5f, 49, 0, true, 120, {}, -1},
    /*  50 */ {"Osc2Octave", "Octave", 2, 50, 5, true, 11, {}, -1},
    /*  51 */ {"Osc2Semitone", "Semitone", 0, 51, 13, false, 12, {}, -1},
    /*  52 */ {"Osc2Detune", "Detune", 0.5f, 52, 0, true, 13, {}, -1},
    /*  53 */ {"Osc2PBRange", "Pitch Bend", 2, 53, 13, false, 14, {}, -1},
    /*  54 */ {"Osc2PitchMode", "Mode", 0, 54, 2, false, 15, {}, -1},
    /*  55 */ {"Osc2Mod1Source", "Source", 0, 55, 24, false, 16, {}, -1},
    /*  56 */ {"Osc2Mod1Control", "Control", 12, 56, 24, false, 17, {}, -1},
    /*  57 */ {"Osc2Mod1Amount", "Mod 1", 0.5f, 57, 0, true, 18, {}, 0.65625f},
    /*  58 */ {"Osc2Mod2Source", "Source", 0, 58, 24, false, 19, {}, -1},
    /*  59 */ {"Osc2Mod2Amount", "Mod 2", 0.5f, 59, 0, true, 20, {}, -1},
    /*  60 */ {"Osc2Mod2Quantize", "Quantize", 0, 60, 8, false, 21, {}, -1},
    /*  61 */ {"Osc2LinkMode", "Link", 0, 61, 2, false, 22, {}, -1},
    /*  62 */ {"Osc2Wavetable", "Wavetable", 0, 62, 88, false, -1, {}, -1},
    /*  63 */ {"Osc2Wave", "Wave", 0, 63, 0, false, 36, {}, -1},
    /*  64 */ {"Osc2Startwample", "Start", 1.f / 127, 64, 0, false, 37, {}, -1},
    /*  65 */ {"Osc2WaveMode", "Mode", 1, 65, 2, false, 46, {}, -1},
    /*  66 */ {"Osc2LimitWaves", "Limit", 0, 66, 2, false, -1, {}, -1},
    /*  67 */ {"Osc2WaveMod1Source", "Source", 0, 67, 24, false, 41, {}, -1},
    /*  68 */ {"Osc2WaveMod1Control", "Control", 12, 68, 24, false, 42, {}, -1},
    /*  69 */ {"Osc2WaveMod1Amount", "Mod 1", 0.5f, 69, 0, true, 43, {}, -1},
    /*  70 */ {"Osc2WaveMod2Source", "Source", 0, 70, 24, false, 44, {}, -1},
    /*  71 */ {"Osc2WaveMod2Amount", "Mod 2", 0.5f, 71, 0, true, 45, {}, -1},
    /*  72 */ {"Osc2WaveLinkMode", "Link", 0, 72, 2, false, 47, {}, -1},
    /*  73 */ {"Osc2Volume", "Osc 2 Vol", 4.f / 7, 73, 0, false, 49, {}, -1},
    /*  74 */ {"Osc2VolModSource", "Source", 0, 74, 24, false, 166, {}, -1},
    /*  75 */ {"Osc2VolModAmount", "Mod", 0.5f, 75, 0, true, 167, {}, -1},
    /*  76 */ {"Osc2WaveKeytrkAmnt", "Key Track", 0.5f, 76, 0, true, 40, {}, -1},
    /*  77 */ {"Osc2WaveEnvAmnt", "Wave Env", 0.5f, 77, 0, true, 38, {}, -1},
    /*  78 */ {"Osc2WaveEnvVelAmnt", "Env*Velo", 0.5f, 78, 0, true, 39, {}, -1},
    /*  79 */ {"Osc2WaveEnvKeyOffPt", "Key Off Pt", 1, 79, 8, false, -1, {}, -1},
    /*  80 */ {"Osc2WaveEnvLoopPt", "Loop Pt", 0, 80, 8, false, -1, {}, -1},
    /*  81 */ {"Osc2WaveEnvLoopMode", "Loop", 0, 81, 0, false, -1, {}, -1},
    /*  82 */ {"Osc2WaveEnvPt1Time", "Pt1 Time", 0.25f, 82, 0, false, -1, {}, -1},
    /*  83 */ {"Osc2WaveEnvPt1Val", "Pt1 Val", 1, 83, 0, false, -1, {}, -1},
    /*  84 */ {"Osc2WaveEnvPt2Time", "Pt2 Time", 0.25f, 84, 0, false, -1, {}, -1},
    /*  85 */ {"Osc2WaveEnvPt2Val", "Pt2 Val", 0.5f, 85, 0, false, -1, {}, -1},
    /*  86 */ {"Osc2WaveEnvPt3Time", "Pt3 Time", 0.125f, 86, 0, false, -1, {}, -1},
    /*  87 */ {"Osc2WaveEnvPt3Val", "Pt3 Val", 0, 87, 0, false, -1, {}, -1},
    /*  88 */ {"Osc2WaveEnvPt4Time", "Pt4 Time", 0, 88, 0, false, -1, {}, -1},
    /*  89 */ {"Osc2WaveEnvPt4Val", "Pt4 Val", 0, 89, 0, false, -1, {}, -1},
    /*  90 */ {"Osc2WaveEnvPt5Time", "Pt5 Time", 0, 90, 0, false, -1, {}, -1},
    /*  91 */ {"Osc2WaveEnvPt5Val", "Pt5 Val", 0, 91, 0, false, -1, {}, -1},
    /*  92 */ {"Osc2WaveEnvPt6Time", "Pt6 Time", 0, 92, 0, false, -1, {}, -1},
    /*  93 */ {"Osc2WaveEnvPt6Val", "Pt6 Val", 0, 93, 0, false, -1, {}, -1},
    /*  94 */ {"Osc2WaveEnvPt7Time", "Pt7 Time", 0, 94, 0, false, -1, {}, -1},
    /*  95 */ {"Osc2WaveEnvPt7Val", "Pt7 Val", 0, 95, 0, false, -1, {}, -1},
    /*  96 */ {"Osc2WaveEnvPt8Time", "Pt8 Time", 0, 96, 0, false, -1, {}, -1},
    /*  97 */ {"Osc2WaveEnvPt8Val", "Pt8 Val", 0, 97, 0, false, -1, {}, -1},
    /*  98 */ {"Osc2WaveEnvTimeModSource", "Time Mod", 6, 98, 24, false, -1, {}, -1},
    /*  99 */ {"Osc2WaveEnvTimeModAmount", "Time Mod", 0.5f, 99, 0, true, -1, {}, -1},
    /* 100 */ {"Osc2WaveEnvLevelModSource", "Level Mod", 9, 100, 24, false, -1, {}, -1},
    /* 101 */ {"Osc2WaveEnvLevelModAmount", "Level Mod", 0.5f, 101, 0, true, -1, {}, -1},
    /* 102 */ {"Lfo1Speed", "Rate", 50.f / 127, 102, 0, false, 124, {}, -1},
    /* 103 */ {"Lfo1Clocked", "Sync", 0, 103, 2, false, -1, {}, -1},
    /* 104 */ {"Lfo1Ratio", "Ratio", 7, 104, 11, false, -1, {}, -1},
    /* 105 */ {"Lfo1Humanize", "Humanize", 0, 105, 8, false, 127, {}, -1},
    /* 106 */ {"Lfo1Symmetry", "Symmetry", 0.5f, 106, 0, true, 126, {}, -1},
    /* 107 */ {"Lfo1Waveform", "Shape", 0, 107, 5, false, 125, {}, -1},
    /* 108 */ {"Lfo1Delay", "Delay", 0, 108, 0, false, 132, {}, -1},
    /* 109 */ {"Lfo1Attack", "Attack", 0, 109, 0, false, 133, {}, -1},
    /* 110 */ {"Lfo1Decay", "Decay", 0, 110, 0, false, 134, {}, -1},
    /* 111 */ {"Lfo1Sync", "Global", 0, 111, 2, false, 131, {}, -1},
    /* 112 */ {"Lfo1RateModSource", "Source", 7, 112, 24, false, 128, {}, -1},
    /* 113 */ {"Lfo1RateModAmount", "Rate Mod", 0.5f, 113, 0, true, 129, {}, -1},
    /* 114 */ {"Lfo1LevelModSource", "Level Mod", 21, 114, 24, false, 130, {}, -1},
    /* 115 */ {"Lfo1LevelModAmount", "LvlMod Amt", 1, 115, 0, true, -1, {}, -1},
    /* 116 */ {"Lfo2Speed", "Rate", 50.f / 127, 116, 0, false, 135, {}, -1},
    /* 117 */ {"Lfo2Clocked", "Sync", 0, 117, 2, false, -1, {}, -1},
    /* 118 */ {"Lfo2Ratio", "Ratio", 7, 118, 11, false, -1, {}, -1},
    /* 119 */ {"Lfo2Humanize", "Humanize", 0, 119, 8, false, 138, {}, -1},
    /* 120 */ {"Lfo2Symmetry", "Symmetry", 0.5f, 120, 0, true, 137, {}, -1},
    /* 121 */ {"Lfo2Waveform", "Shape", 0, 121, 5, false, 136, {}, -1},
    /* 122 */ {"Lfo2Delay", "Delay", 0, 122, 0, false, -1, {}, -1},
    /* 123 */ {"Lfo2Attack", "Attack", 0, 123, 0, false, -1, {}, -1},
    /* 124 */ {"Lfo2Decay", "Decay", 0, 124, 0, false, -1, {}, -1},
    /* 125 */ {"Lfo2Sync", "Global", 0, 125, 0, false, -1, {}, -1},
    /* 126 */ {"Lfo2PhaseShift", "Phase Shift", 0, 126, 0, false, -1, {}, -1},
    /* 127 */ {"NoiseVolume", "Noise", 0, 127, 0, false, 50, {}, -1},
    /* 128 */ {"NoiseVolModSource", "Source", 0, 128, 24, false, 168, {}, -1},
    /* 129 */ {"NoiseVolModAmount", "Mod", 0.5f, 129, 0, true, 169, {}, -1},
    /* 130 */ {"ASICBug", "ASIC Bug", 0, 130, 0, false, -1, {}, -1},
    /* 131 */ {"DACFilter", "DACFilter", 1, 131, 0, false, -1, {}, -1},
    /* 132 */ {"FilterFreq", "Cutoff", 1, 132, 0, false, 60, {}, -1},
    /* 133 */ {"FilterReso", "Reso", 0, 133, 0, false, 61, {}, -1},
    /* 134 */ {"FilterBypass", "FiltBypass", 0, 134, 0, false, -1, {}, -1},
    /* 135 */ {"CutoffMod1Source", "Source", 0, 135, 24, false, 65, {}, -1},
    /* 136 */ {"CutoffMod1Control", "Control", 12, 136, 24, false, 66, {}, -1},
    /* 137 */ {"CutoffMod1Amount", "Mod 1", 0.5f, 137, 0, true, 67, {}, -1},
    /* 138 */ {"CutoffMod2Source", "Source", 0, 138, 24, false, 68, {}, -1},
    /* 139 */ {"CutoffMod2Amount", "Mod 2", 0.5f, 139, 0, true, 69, {}, -1},
    /* 140 */ {"ResoModSource", "Source", 0, 140, 24, false, 70, {}, -1},
    /* 141 */ {"ResoModAmount", "Reso Mod", 0.5f, 141, 0, true, 71, {}, -1},
    /* 142 */ {"FilterKeytrkAmnt", "Key Track", 0.5f, 142, 0, true, 64, {}, -1},
    /* 143 */ {"FilterEnvAmnt", "Filt Env", 0.5f, 143, 0, true, 62, {}, -1},
    /* 144 */ {"FilterEnvVelAmnt", "Env*Velo", 0.5f, 144, 0, true, 63, {}, -1},
    /* 145 */ {"FilterEnvDelay", "Delay", 0, 145, 0, false, 85, {}, -1},
    /* 146 */ {"FilterEnvAttack", "Attack", 0, 146, 0, false, 86, {}, -1},
    /* 147 */ {"FilterEnvDecay", "Decay", 32.f / 127, 147, 0, false, 87, {}, -1},
    /* 148 */ {"FilterEnvSustain", "Sustain", 1, 148, 0, false, 88, {}, -1},
    /* 149 */ {"FilterEnvRelease", "Release", 16.f / 127, 149, 0, false, 89, {}, -1},
    /* 150 */ {"FilterEnvDelayModSource", "Source", 0, 150, 24, false, 90, {}, -1},
    /* 151 */ {"FilterEnvDelayModAmount", "Mod", 0.5f, 151, 0, true, 91, {}, -1},
    /* 152 */ {"FilterEnvAttackModSource", "Source", 0, 152, 24, false, 92, {}, -1},
    /* 153 */ {"FilterEnvAttackModAmount", "Mod", 0.5f, 153, 0, true, 93, {}, -1},
    /* 154 */ {"FilterEnvDecayModSource", "Source", 0, 154, 24, false, 94, {}, -1},
    /* 155 */ {"FilterEnvDecayModAmount", "Mod", 0.5f, 155, 0, true, 95, {}, -1},
    /* 156 */ {"FilterEnvSustainModSource", "Source", 0, 156, 24, false, 96, {}, -1},
    /* 157 */ {"FilterEnvSustainModAmount", "Mod", 0.5f, 157, 0, true, 97, {}, -1},
    /* 158 */ {"FilterEnvReleaseModSource", "Source", 0, 158, 24, false, 98, {}, -1},
    /* 159 */ {"FilterEnvReleaseModAmount", "Mod", 0.5f, 159, 0, true, 99, {}, -1},
    /* 160 */ {"AmpKeytrkAmnt", "Key Track", 0.5f, 160, 0, true, 54, {}, -1},
    /* 161 */ {"AmpEnvAmnt", "Vol Env", 1, 161, 0, true, 52, {}, -1},
    /* 162 */ {"AmpEnvVelAmnt", "Env*Velo", 0.5f, 162, 0, true, 53, {}, -1},
    /* 163 */ {"AmpEnvAttack", "Attack", 0, 163, 0, false, 72, {}, -1},
    /* 164 */ {"AmpEnvDecay", "Decay", 32.f / 127, 164, 0, false, 73, {}, -1},
    /* 165 */ {"AmpEnvSustain", "Sustain", 1, 165, 0, false, 74, {}, -1},
    /* 166 */ {"AmpEnvRelease", "Release", 16.f / 127, 166, 0, false, 75, {}, -1},
    /* 167 */ {"AmpEnvAttackModSource", "Source", 0, 167, 24, false, 76, {}, -1},
    /* 168 */ {"AmpEnvAttackModAmount", "Mod", 0.5f, 168, 0, true, 77, {}, -1},
    /* 169 */ {"AmpEnvDecayModSource", "Source", 0, 169, 24, false, 78, {}, -1},
    /* 170 */ {"AmpEnvDecayModAmount", "Mod", 0.5f, 170, 0, true, 79, {}, -1},
    /* 171 */ {"AmpEnvSustainModSource", "Source", 0, 171, 24, false, 80, {}, -1},
    /* 172 */ {"AmpEnvSustainModAmount", "Mod", 0.5f, 172, 0, true, 81, {}, -1},
    /* 173 */ {"AmpEnvReleaseModSource", "Source", 0, 173, 24, false, 82, {}, -1},
    /* 174 */ {"AmpEnvReleaseModAmount", "Mod", 0.5f, 174, 0, true, 83, {}, -1},
    /* 175 */ {"VolumeMod1Source", "Source", 0, 175, 24, false, 55, {}, -1},
    /* 176 */ {"VolumeMod1Control", "Control", 12, 176, 24, false, 56, {}, -1},
    /* 177 */ {"VolumeMod1Amount", "Mod 1", 0.5f, 177, 0, true, 57, {}, -1},
    /* 178 */ {"VolumeMod2Source", "Source", 0, 178, 24, false, 58, {}, -1},
    /* 179 */ {"VolumeMod2Amount", "Mod 2", 0.5f, 179, 0, true, 59, {}, -1},
    /* 180 */ {"SoundVolume", "Sound Vol", 90.f / 127, 180, 0, false, 51, {}, -1},
    /* 181 */ {"Panning", "Pan", 0.5f, 181, 0, true, 141, {}, -1},
    /* 182 */ {"PanModSource", "Source", 0, 182, 24, false, 142, {}, -1},
    /* 183 */ {"PanModAmount", "Mod", 0.5f, 183, 0, true, 143, {}, -1},
    /* 184 */ {"Temperament", "Tuning", 0, 184, 9, false, 147, {}, -1},
    /* 185 */ {"GlideType", "Type", 0, 185, 7, false, 144, {}, -1},
    /* 186 */ {"GlideMode", "Mode", 0, 186, 2, false, 146, {}, -1},
    /* 187 */ {"GlideRate", "Rate", 0, 187, 0, false, 145, {}, -1},
    // Instrument settings (parts 1 to 8 only)
    /* 188 */ {"InstEnable", "Enable", 1, -1, 3, false, 26, names(kInstEnableNames), -1},
    /* 189 */ {"InstVolume", "Volume", 1, 188, 0, false, 37, {}, -1},
    /* 190 */ {"InstPan", "Pan", 0.5f, 189, 0, true, 38, {}, -1},
    /* 191 */ {"InstPanMod", "Pan Mod", 1, 190, 3, false, 39, {}, -1},
    /* 192 */ {"InstDetune", "Detune", 0.5f, 191, 0, true, 35, {}, -1},
    /* 193 */ {"InstTranspose", "Transp", 24, 192, 49, true, 34, {}, -1},
    /* 194 */ {"InstKeyLimitLow", "Key Low", 0, -1, 128, false, 29, {}, -1},
    /* 195 */ {"InstKeyLimitHigh", "Key High", 127, -1, 128, false, 30, {}, -1},
    /* 196 */ {"InstVeloLimitLow", "Velo Low", 1, -1, 128, false, 31, {}, -1},
    /* 197 */ {"InstVeloLimitHigh", "Velo High", 127, -1, 128, false, 32, {}, -1},
    /* 198 */ {"InstVeloCurve", "Vel Curve", 0, 193, 10, false, 33, {}, -1},
    /* 199 */ {"InstTemperament", "Tuning", 0, 194, 9, false, 36, {}, -1},
    /* 200 */ {"InstProgChangeEnable", "Prog Chg", 1, -1, 2, false, 41, {}, -1},
    /* 201 */ {"InstPitchWheelEnable", "Pitch Bend", 1, -1, 2, false, 42, {}, -1},
    /* 202 */ {"InstModWheelEnable", "Wheel", 1, -1, 2, false, 43, {}, -1},
    /* 203 */ {"InstChanPressEnable", "Ch Press", 1, -1, 2, false, 44, {}, -1},
    /* 204 */ {"InstAfterTouchEnable", "Poly AT", 1, -1, 2, false, 45, {}, -1},
    /* 205 */ {"InstVolControlEnable", "Vol Cntrl", 1, -1, 2, false, 46, {}, -1},
    /* 206 */ {"InstPanControlEnable", "Pan Cntrl", 1, -1, 2, false, 47, {}, -1},
    /* 207 */ {"InstSusPedEnable", "Sus Ped", 1, -1, 2, false, 48, {}, -1},
    /* 208 */ {"InstVoiceAllocMode", "Voices", 0, 195, 7, false, 49, {}, -1},
    // Multi settings
    /* 209 */ {"MultiMode", "Active", 0, -1, 2, false, -1, names(kMultiModeNames), -1},
    /* 210 */ {"MultiVolume", "Volume", 1, 196, 0, false, 0, {}, -1},
    /* 211 */ {"MultiControlW", "W", 20, 197, 121, false, 1, {}, -1},
    /* 212 */ {"MultiControlX", "X", 21, 198, 121, false, 2, {}, -1},
    /* 213 */ {"MultiControlY", "Y", 22, 199, 121, false, 3, {}, -1},
    /* 214 */ {"MultiControlZ", "Z", 23, 200, 121, false, 4, {}, -1},
    /* 215 */ {"MultiInstCount", "Count", 0, -1, 8, false, 6, names(kInstCountNames), -1},
    // Global settings
    /* 216 */ {"MasterVolume", "Volume", 1, 201, 0, false, -1, {}, -1},
    /* 217 */ {"StereoWdith", "St Width", 1, 202, 0, false, -1, {}, -1},
    /* 218 */ {"MasterTune", "Master", 0.5f, 203, 0, true, -1, {}, -1},
    /* 219 */ {"ControlW", "W", 20, 204, 121, false, -1, {}, -1},
    /* 220 */ {"ControlX", "X", 21, 205, 121, false, -1, {}, -1},
    /* 221 */ {"ControlY", "Y", 22, 206, 121, false, -1, {}, -1},
    /* 222 */ {"ControlZ", "Z", 23, 207, 121, false, -1, {}, -1},
    /* 223 */ {"CutoffCalib1", "Cutoff 1", 0.5f, 208, 0, true, -1, {}, -1},
    /* 224 */ {"CutoffCalib2", "Cutoff 2", 0.5f, 209, 0, true, -1, {}, -1},
    /* 225 */ {"CutoffCalib3", "Cutoff 3", 0.5f, 210, 0, true, -1, {}, -1},
    /* 226 */ {"CutoffCalib4", "Cutoff 4", 0.5f, 211, 0, true, -1, {}, -1},
    /* 227 */ {"CutoffCalib5", "Cutoff 5", 0.5f, 212, 0, true, -1, {}, -1},
    /* 228 */ {"CutoffCalib6", "Cutoff 6", 0.5f, 213, 0, true, -1, {}, -1},
    /* 229 */ {"CutoffCalib7", "Cutoff 7", 0.5f, 214, 0, true, -1, {}, -1},
    /* 230 */ {"CutoffCalib8", "Cutoff 8", 0.5f, 215, 0, true, -1, {}, -1},
    /* 231 */ {"ResoCalib1", "Reso 1", 0.5f, 216, 0, true, -1, {}, -1},
    /* 232 */ {"ResoCalib2", "Reso 2", 0.5f, 217, 0, true, -1, {}, -1},
    /* 233 */ {"ResoCalib3", "Reso 3", 0.5f, 218, 0, true, -1, {}, -1},
    /* 234 */ {"ResoCalib4", "Reso 4", 0.5f, 219, 0, true, -1, {}, -1},
    /* 235 */ {"ResoCalib5", "Reso 5", 0.5f, 220, 0, true, -1, {}, -1},
    /* 236 */ {"ResoCalib6", "Reso 6", 0.5f, 221, 0, true, -1, {}, -1},
    /* 237 */ {"ResoCalib7", "Reso 7", 0.5f, 222, 0, true, -1, {}, -1},
    /* 238 */ {"ResoCalib8", "Reso 8", 0.5f, 223, 0, true, -1, {}, -1},
    /* 239 */ {"SV1Revision", "Revision", 0, 224, 2, false, -1, {}, -1},
    /* 240 */ {"SV1OriginalMode", "True SV1", 1, 225, 2, false, -1, {}, -1},
    // The plug-in's own settings
    /* 241 */ {"SoloOsc", "Solo Osc", 0, 226, 3, false, -1, {}, -1},
    /* 242 */ {"SelectedInstrument", "Instrument", 0, -1, 8, false, -1, names(kInstrumentNames), -1},
    /* 243 */ {"SendLiveParamsToHW", "Live Mode", 0, -1, 2, false, -1, {}, -1},
    /* 244 */ {"ForwardMIDIToHW", "Fwd Input", 0, -1, 2, false, -1, {}, -1},
    /* 245 */ {"KeyboardHorizMode", "Horizontal", 1, -1, 3, false, -1, names(kHorizModeNames), -1},
    /* 246 */ {"KeyboardVertMode", "Vertical", 1, -1, 2, false, -1, names(kVertModeNames), -1},
    /* 247 */ {"KeyboardScale", "Scale", 5, -1, 24, false, -1, {}, -1},
    /* 248 */ {"KeyboardRoot", "Root", 0, -1, 12, false, -1, names(kRootNames), -1},
    /* 249 */ {"KeyboardSize", "Range", 0.5f, -1, 0, false, -1, {}, -1},
    /* 250 */ {"KeyboardOffset", "Offset", 27.f / 58, -1, 0, false, -1, {}, -1},
    /* 251 */ {"Mutate1", "Waves", 0.25f, -1, 0, false, -1, {}, -1},
    /* 252 */ {"Mutate2", "Pitch", 0.1f, -1, 0, false, -1, {}, -1},
    /* 253 */ {"Mutate3", "Mix/Filter", 0.25f, -1, 0, false, -1, {}, -1},
    /* 254 */ {"Mutate4", "LFOs", 0.25f, -1, 0, false, -1, {}, -1},
    /* 255 */ {"Mutate5", "Envelopes", 0.75f, -1, 0, false, -1, {}, -1},
    /* 256 */ {"Mutate6", "Everything", 1, -1, 0, false, -1, {}, -1},
    /* 257 */ {"Dev1", "Test 1", 0.5f, 1497, 0, false, -1, {}, -1},
    /* 258 */ {"Dev2", "Test 2", 0.5f, 1498, 0, false, -1, {}, -1},
    /* 259 */ {"Dev3", "Test 3", 0.5f, 1499, 0, false, -1, {}, -1},
};

namespace {

// --- rule tables ------------------------------------------------------------
// Each conversion picks a rule per record; the rules are given as lists of
// record ranges and expanded into one entry per record at compile time.

struct Span {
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
    std::array<Rule, DSPParams::kNumInfos> rule{};
    std::array<bool, DSPParams::kNumInfos> listed{};
    bool overlap = false;   // a record named by two lists
    bool outOfRange = false;

    constexpr bool listsAllUpTo(int last) const {
        for (int i = 0; i <= last; ++i)
            if (!listed[i])
                return false;
        return true;
    }
};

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
static_assert(!kTextRules.overlap && !kTextRules.outOfRange, "text rules name a record twice");

enum class FromHw : unsigned char {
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
static_assert(!kFromHwRules.overlap && !kFromHwRules.outOfRange, "hardware rules name a record twice");
static_assert(kFromHwRules.listsAllUpTo(DSPParams::kNumInfos - 1), "a record has no hardware rule");

constexpr RuleTable<bool> kNotAutomatable = makeRules<bool>({
    {true, {15, 62, 66, {79, 101}, {122, 125}, 130, 131, 134, {219, 222}, {240, 244}, {257, 259}}},
});
static_assert(!kNotAutomatable.overlap && !kNotAutomatable.outOfRange, "automation list names a record twice");

// --- value helpers ----------------------------------------------------------

// Integer part (toward zero); values no int can hold, and NaN, map to the
// ends of the int range so that every later clamp stays defined.
int truncToInt(double v) {
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return v > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(v);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The step index of a discrete value.
int indexOf(float value) { return truncToInt(static_cast<double>(value) + 0.0001); }

// The 7-bit level of a continuous value: integer part of 128v, 0 to 127.
int level7(float value) { return clampInt(truncToInt(128.0f * value), 0, 127); }

int oscLevel(float value) { return clampInt(truncToInt(8.0f * value), 0, 7); }
int wave64(float value) { return clampInt(truncToInt(64.0f * value), 0, 63); }

// Volume-modulation step k, 0 to 112 (the product in float, the rounding
// guard in double).
int volModStep(float value) {
    return clampInt(truncToInt(static_cast<double>(112.0f * value) + 0.0001), 0, 112);
}

bool inTable(int index) { return index >= 0 && index < DSPParams::kNumInfos; }

} // namespace

// --- value texts --------------------------------------------------------------

void DSPParams::PrintParam(int index, float value, char* buf) {
    tul::Param::Init();
    buf[0] = 0;
    if (!inTable(index)) {
        buf[kTextSize - 1] = 0;
        return;
    }
    const Info& info = Infos[index];
    const int m = level7(value);
    switch (kTextRules.rule[index]) {
    case Text::Level7:
        std::snprintf(buf, kTextSize, "%d", m);
        break;
    case Text::Bipolar7:
        std::snprintf(buf, kTextSize, m == 64 ? "%d" : "%+d", m - 64);
        break;
    case Text::Calibration:
        std::snprintf(buf, kTextSize, "%.1f %%", static_cast<double>(20.0f * value - 10.0f));
        break;
    case Text::Index:
        std::snprintf(buf, kTextSize, "%d", indexOf(value));
        break;
    case Text::Point:
        std::snprintf(buf, kTextSize, "%lld", static_cast<long long>(indexOf(value)) + 1);
        break;
    case Text::OscLevel:
        std::snprintf(buf, kTextSize, "%d", oscLevel(value));
        break;
    case Text::VolMod:
        std::snprintf(buf, kTextSize, "%+d", (volModStep(value) + 8) / 8 - 8);
        break;
    case Text::Wavetable: {
        const int t = clampInt(indexOf(value), 0, dsp::kSelectableTables - 1);
        std::snprintf(buf, kTextSize, "%02d       %s", t + 1, dsp::SV1WavetableNames[t]);
        break;
    }
    case Text::Wave:
        std::snprintf(buf, kTextSize, "%d", wave64(value));
        break;
    case Text::Start:
        if (m == 0)
            std::snprintf(buf, kTextSize, "free");
        else
            std::snprintf(buf, kTextSize, "%d", m);
        break;
    case Text::LfoRate:
        std::snprintf(buf, kTextSize, "%d", m == 0 ? 1 : m);
        break;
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
        std::snprintf(buf, kTextSize, "%s%d", dsp::SV1WavetableNames[dsp::kSelectableTables + key % 12], key / 12 - 2);
        break;
    }
    case Text::Phase: {
        const int degrees = truncToInt(180.0f * value);
        if (degrees == 0)
            std::snprintf(buf, kTextSize, "off");
        else
            std::snprintf(buf, kTextSize, "%d", degrees);
        break;
    }
    case Text::Width:
        if (m == 0)
            std::snprintf(buf, kTextSize, "mono");
        else if (m == 127)
            std::snprintf(buf, kTextSize, "full");
        else
            std::snprintf(buf, kTextSize, "%d", m);
        break;
    case Text::ScaleType:
        std::snprintf(buf, kTextSize, "%s",
                      tul::Scale::TypeNames[clampInt(indexOf(value), 0, info.numValues - 1)]);
        break;
    case Text::Generic:
        if (info.pid >= 0 && info.pid < tul::kNumParams && tul::Param::infos[info.pid].type == tul::kParamDiscrete)
            tul::Param::PrintValue(info.pid, buf, kTextSize, value, nullptr);
        else if (info.numValues > 0 && info.valueNames.size() == info.numValues)
            std::snprintf(buf, kTextSize, "%s", info.valueNames[clampInt(indexOf(value), 0, info.numValues - 1)]);
        else
            std::snprintf(buf, kTextSize - 1, "%.2f", static_cast<double>(value));
        break;
    }
    buf[kTextSize - 1] = 0;
}

// --- hardware bytes -----------------------------------------------------------

unsigned char DSPParams::CanSendToHW(int index, float value, unsigned short& number, unsigned char& byte) {
    if (!inTable(index))
        return 0;
    const Info& info = Infos[index];

    if (index < kFirstInstrument && info.hwNumber != -1) {
        int b;
        switch (index) {
        case 12: case 63:
            b = wave64(value);
            break;
        case 21: case 73: case 127:
            b = oscLevel(value) * 16;
            break;
        case 23: case 75: case 129:
            b = (volModStep(value) + 8) & ~7;
            break;
        case 0: case 50:
            // Modular arithmetic: an index outside the record's range keeps
            // its low bits instead of overflowing.
            b = static_cast<int>((static_cast<unsigned>(indexOf(value)) * 16u) & 0xffu);
            break;
        case 1: case 51:
            b = static_cast<int>((static_cast<unsigned>(indexOf(value)) * 8u) & 0xffu);
            break;
        case 11:
            b = clampInt(indexOf(value), 0, dsp::kSelectableTables - 1);
            break;
        default:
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
        byte = static_cast<unsigned char>(clampInt(truncToInt(90.0f * value), 0, 90));
        return 1;
    }

    if (index >= 216 && index <= 218) {
        number = static_cast<unsigned short>(index - 216);
        byte = static_cast<unsigned char>(level7(value));
        return 2;
    }
    if (index >= 219 && index <= 222) {
        // Global number 3 is not used: the controllers sit at 4 to 7.
        number = static_cast<unsigned short>(index - 219 + 4);
        byte = static_cast<unsigned char>(clampInt(indexOf(value), 0, 120));
        return 2;
    }
    return 0;
}

float DSPParams::ConvertFromHW(int index, unsigned char b) {
    if (!inTable(index))
        return 0.0f;
    float v = 0.0f;
    switch (kFromHwRules.rule[index]) {
    case FromHw::Zero:
        return 0.0f;
    case FromHw::Level7:
        return static_cast<float>(b > 127 ? 127 : b) / 128.0f;
    case FromHw::Source:
        v = b < 24 ? b : 0;
        break;
    case FromHw::SustainSource:
        v = b < 24 ? b : 21;
        break;
    case FromHw::Controller:
        v = b < 121 ? b : 0;
        break;
    case FromHw::OscLevel:
        return static_cast<float>(b / 16 > 7 ? 7 : b / 16) / 8.0f;
    case FromHw::VolMod:
        if (b >= 8 && b <= 120 && b % 8 == 0)
            return static_cast<float>(b - 8) / 112.0f;
        return 0.5f;
    case FromHw::Octave:
        v = b / 16;
        break;
    case FromHw::Semitone:
        v = b / 8;
        break;
    case FromHw::Wave:
        return static_cast<float>(b > 63 ? 63 : b) / 64.0f;
    case FromHw::Index:
        v = b;
        break;
    }
    // A byte from a file must not give a value beyond the record's range.
    const int numValues = Infos[index].numValues;
    if (numValues > 0 && v > static_cast<float>(numValues - 1))
        v = static_cast<float>(numValues - 1);
    return v;
}

bool DSPParams::CanAutomate(int index) { return !inTable(index) || !kNotAutomatable.rule[index]; }
