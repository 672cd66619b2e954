/*
 * Fills the product's parameter slots in Param::infos. kProductParams lists one row per parameter:
 * slot id, internal name, display name, default, the set of value names and whether it is shown in
 * decibels. InitParams passes each row to registerOne, which initialises the slot and then gives
 * it value names through applyNames. It then calls registerWaveEnvPoints, which fills the 32
 * wave-envelope point slots from a name pattern. The point slots (30-45 and 82-97) lie in gaps
 * between the table's ids, so the two groups never write the same slot.
 */
#include "synth/synth.h"

#include "engine/params.h"

#include <cstdio>
#include <vector>

namespace tul {

namespace {

// Value-name sets of the product parameters.
enum NameSet {
    // kNone marks a continuous parameter: applyNames leaves it without names.
    kNone,
    kSources,
    kOctaves,
    kSemitones,
    kWavePoints,
    kHumanize,
    kRatios,
    kShapes,
    kTemperaments,
    kGlideTypes,
    kVeloCurves,
    kAllocModes,
    kTranspose,
    kControllers,
    kNormalFixed,
    kSteppedSmooth,
    kWrapLimit,
    kOffOn,
    kOffOnLower,
    kEqualTimeDistance,
    kOffOnInv,
    kRevisions,
    kOscSolo,
};

// Indexed by a source selector's value, so defaults in the table read as names here: 12 is "Mod
// Wheel", 6 "Key Track", 9 "Channel Pressure", 7 "Velocity" and 21 "Maximum". applyNames reads
// indices 0-23, so this array must keep at least 24 entries.
const char* const kSourceNames[] = {
    "LFO 1",        "LFO 2",         "Vol Env",          "Filter Env",       "Wave Env",        "LFO 1 Env",
    "Key Track",    "Velocity",      "Release Velocity", "Channel Pressure", "Poly Aftertouch", "Pitch Bend",
    "Mod Wheel",    "Sustain Pedal", "Volume Control",   "Panning Control",  "Breath Control",  "Controller W",
    "Controller X", "Controller Y",  "Controller Z",     "Maximum",          "Minimum",         "MIDI Clock Rate"};

// Gives the list's strings to discrete values 0, 1, 2 and so on, in list order. The list's length
// sets how many values get a name, so adding a name adds a value at the end.
void setNames(Param& p, std::initializer_list<const char*> list) {
    int i = 0;
    for (const char* n : list)
        p.setDiscrete(i++, n);
}

// Gives parameter p the value names of one set, either from a fixed list or by formatting numbers
// into buf, which is reused for each index. The longest formatted name, "CC 120", fits easily in
// 32 bytes.
void applyNames(Param& p, NameSet set) {
    char buf[32];
    switch (set) {
    case kNone: break;
    case kSources:
        for (int i = 0; i < 24; ++i)
            p.setDiscrete(i, kSourceNames[i]);
        break;
    // Five values for offsets -2 to +2, e.g. i = 0 gives " -2" and i = 4 gives " +2". The leading
    // space is part of every name. The centre is written apart because %+d would print " +0". The
    // octave parameters' default 2 is this centre.
    case kOctaves:
        for (int i = 0; i < 5; ++i) {
            if (i == 2)
                std::snprintf(buf, sizeof buf, " 0");
            else
                std::snprintf(buf, sizeof buf, " %+d", i - 2);
            p.setDiscrete(i, buf);
        }
        break;
    // Thirteen names, "0" to "12", where each index is also its own name. The pitch-bend range
    // parameters use this set too, with a default of 2.
    case kSemitones:
        for (int i = 0; i <= 12; ++i) {
            std::snprintf(buf, sizeof buf, "%d", i);
            p.setDiscrete(i, buf);
        }
        break;
    case kWavePoints:
        for (int i = 0; i < 8; ++i) {
            std::snprintf(buf, sizeof buf, "%d", i);
            p.setDiscrete(i, buf);
        }
        break;
    // Index 0 reads "Off", and indices 1-7 are named by their number.
    case kHumanize:
        p.setDiscrete(0, "Off");
        for (int i = 1; i < 8; ++i) {
            std::snprintf(buf, sizeof buf, "%d", i);
            p.setDiscrete(i, buf);
        }
        break;
    // Eleven tempo ratios at indices 0-10. The LFO ratio default 7 is "1/8".
    case kRatios:
        setNames(p, {"1/1", "1/2 dotted", "1/2", "1/4 dotted", "1/4", "1/8 dotted", "1/4 trip", "1/8", "1/16 dotted",
                     "1/8 trip", "1/16"});
        break;
    case kShapes: setNames(p, {"Sine", "Triangle", "Pulse", "Random", "S&H"}); break;
    case kTemperaments:
        setNames(p, {"Linear+", "Linear-", "Rand 1", "Rand 2", "User 1", "User 2", "User 3", "User 4", "Equal"});
        break;
    case kGlideTypes:
        setNames(p, {"Off", "Glissando", "Portamento", "MIDI Glissando", "MIDI Portamento", "Fingered Glissando",
                     "Fingered Portamento"});
        break;
    case kVeloCurves:
        setNames(
            p, {"Linear+", "Linear-", "Expo+", "Expo-", "X-Fade+", "X-Fade-", "User 1", "User 2", "User 3", "User 4"});
        break;
    case kAllocModes:
        setNames(p, {"Dynamic", "Retrigger", "Low Retrigger", "High Retrigger", "Single Trigger", "Low SingleTrig",
                     "High SingleTrig"});
        break;
    // Forty-nine values for transposes of -24 to +24 semitones, e.g. i = 0 gives "-24" and i = 48
    // gives "+24". The centre, index 24, is written as "0" and not "+0", and it is InstTranspose's
    // default.
    case kTranspose:
        for (int i = 0; i < 49; ++i) {
            if (i == 24)
                std::snprintf(buf, sizeof buf, "0");
            else
                std::snprintf(buf, sizeof buf, "%+d", i - 24);
            p.setDiscrete(i, buf);
        }
        break;
    // Controller numbers 0 to 120. %02d pads to two digits, so i = 7 gives "CC 07" and i = 120
    // gives "CC 120". The control defaults 20-23 name "CC 20" to "CC 23".
    case kControllers:
        for (int i = 0; i <= 120; ++i) {
            std::snprintf(buf, sizeof buf, "CC %02d", i);
            p.setDiscrete(i, buf);
        }
        break;
    case kNormalFixed: setNames(p, {"Normal", "Fixed"}); break;
    case kSteppedSmooth: setNames(p, {"Stepped", "Smooth"}); break;
    case kWrapLimit: setNames(p, {"Wrap", "Limit"}); break;
    case kOffOn: setNames(p, {"Off", "On"}); break;
    // The same two values as kOffOn in lower case. Only Osc2WaveEnvLoopMode uses this set;
    // Osc1WaveEnvLoopMode uses kOffOn.
    case kOffOnLower: setNames(p, {"off", "on"}); break;
    case kEqualTimeDistance: setNames(p, {"Equal Time", "Equal Distance"}); break;
    case kOffOnInv: setNames(p, {"Off", "On", "Inv"}); break;
    case kRevisions: setNames(p, {"A", "B"}); break;
    case kOscSolo: setNames(p, {"Off", "Osc 1", "Osc 2"}); break;
    }
}

// pid is the slot index in Param::infos and must be unique across this table and the wave-envelope
// point slots. Defaults of named parameters are whole numbers inside their set's index range.
// Lfo1Waveform's 1 is "Triangle" and InstPanMod's 1 is "On".
struct ProductParam {
    int pid;
    const char* name;
    const char* displayName;
    float defaultValue;
    NameSet names; // kNone: continuous
    bool decibels; // shown through the squared-to-dB display function
};

// Grouped by kind: pitch parameters in pairs, source and control selectors,
// amounts, wave settings per oscillator, LFO settings, volumes, tuning and
// glide, master, instrument and controller settings. No name is registered
// twice, so the order has no visible effect.
const ProductParam kProductParams[] = {
    {0, "Osc1Octave", "Octave", 2, kOctaves, false},
    {50, "Osc2Octave", "Octave", 2, kOctaves, false},
    {1, "Osc1Semitone", "Semitone", 0, kSemitones, false},
    {51, "Osc2Semitone", "Semitone", 0, kSemitones, false},
    {2, "Osc1Detune", "Detune", 0.5f, kNone, false},
    {52, "Osc2Detune", "Detune", 0.5f, kNone, false},
    {3, "Osc1PBRange", "PitchBend", 2, kSemitones, false},
    {53, "Osc2PBRange", "PitchBend", 2, kSemitones, false},
    {4, "Osc1PitchMode", "Pitch Mode", 0, kNormalFixed, false},
    {54, "Osc2PitchMode", "Pitch Mode", 0, kNormalFixed, false},

    {5, "Osc1Mod1Source", "Mod Src", 0, kSources, false},
    {8, "Osc1Mod2Source", "Mod Src", 0, kSources, false},
    {55, "Osc2Mod1Source", "Mod Src", 0, kSources, false},
    {58, "Osc2Mod2Source", "Mod Src", 0, kSources, false},
    {6, "Osc1Mod1Control", "Mod Cntrl", 12, kSources, false},
    {56, "Osc2Mod1Control", "Mod Cntrl", 12, kSources, false},
    {16, "Osc1WaveMod1Source", "WvMod Src", 0, kSources, false},
    {19, "Osc1WaveMod2Source", "WvMod Src", 0, kSources, false},
    {67, "Osc2WaveMod1Source", "WvMod Src", 0, kSources, false},
    {70, "Osc2WaveMod2Source", "WvMod Src", 0, kSources, false},
    {17, "Osc1WaveMod1Control", "WvMod Cntrl", 12, kSources, false},
    {68, "Osc2WaveMod1Control", "WvMod Cntrl", 12, kSources, false},
    {22, "Osc1VolModSource", "Mod Src", 0, kSources, false},
    {74, "Osc2VolModSource", "Mod Src", 0, kSources, false},
    {128, "NoiseVolModSource", "Mod Src", 0, kSources, false},
    {46, "Osc1WaveEnvTimeModSource", "Mod Src", 6, kSources, false},
    {98, "Osc2WaveEnvTimeModSource", "Mod Src", 6, kSources, false},
    {48, "Osc1WaveEnvLevelModSource", "Mod Src", 9, kSources, false},
    {100, "Osc2WaveEnvLevelModSource", "Mod Src", 9, kSources, false},
    {112, "Lfo1RateModSource", "Mod Src", 7, kSources, false},
    {114, "Lfo1LevelModSource", "Mod Src", 21, kSources, false},
    {135, "CutoffMod1Source", "Mod Src", 0, kSources, false},
    {138, "CutoffMod2Source", "Mod Src", 0, kSources, false},
    {140, "ResoModSource", "Mod Src", 0, kSources, false},
    {136, "CutoffMod1Control", "Mod Cntrl", 12, kSources, false},
    {176, "VolumeMod1Control", "Mod Cntrl", 12, kSources, false},
    {150, "FilterEnvDelayModSource", "Mod Src", 0, kSources, false},
    {152, "FilterEnvAttackModSource", "Mod Src", 0, kSources, false},
    {154, "FilterEnvDecayModSource", "Mod Src", 0, kSources, false},
    {156, "FilterEnvSustainModSource", "Mod Src", 0, kSources, false},
    {158, "FilterEnvReleaseModSource", "Mod Src", 0, kSources, false},
    {167, "AmpEnvAttackModSource", "Mod Src", 0, kSources, false},
    {169, "AmpEnvDecayModSource", "Mod Src", 0, kSources, false},
    {171, "AmpEnvSustainModSource", "Mod Src", 0, kSources, false},
    {173, "AmpEnvReleaseModSource", "Mod Src", 0, kSources, false},
    {175, "VolumeMod1Source", "Mod Src", 0, kSources, false},
    {178, "VomueMod2Source", "Mod Src", 0, kSources, false},
    {182, "PanModSource", "Mod Src", 0, kSources, false},

    {7, "Osc1Mod1Amount", "Amount", 0.65625f, kNone, false},
    {57, "Osc2Mod1Amount", "Amount", 0.65625f, kNone, false},
    {9, "Osc1Mod2Amount", "Amount", 0.5f, kNone, false},
    {59, "Osc2Mod2Amount", "Amount", 0.5f, kNone, false},
    {18, "Osc1WaveMod1Amount", "Amount", 0.5f, kNone, false},
    {20, "Osc1WaveMod2Amount", "Amount", 0.5f, kNone, false},
    {69, "Osc2WaveMod1Amount", "Amount", 0.5f, kNone, false},
    {71, "Osc2WaveMod2Amount", "Amount", 0.5f, kNone, false},
    {24, "Osc1WaveKeytrackAmount", "Amount", 0.5f, kNone, false},
    {25, "Osc1WaveEnvAmount", "Amount", 0.5f, kNone, false},
    {26, "Osc1WaveEnvVeloAmount", "Amount", 0.5f, kNone, false},
    {76, "Osc2WaveKeytrackAmount", "Amount", 0.5f, kNone, false},
    {77, "Osc2WaveEnvAmount", "Amount", 0.5f, kNone, false},
    {78, "Osc2WaveEnvVeloAmount", "Amount", 0.5f, kNone, false},
    {23, "Osc1VolMod1Amount", "Amount", 0.5f, kNone, false},
    {75, "Osc2VolMod1Amount", "Amount", 0.5f, kNone, false},
    {129, "NoiseVolMod1Amount", "Amount", 0.5f, kNone, false},
    {137, "CutoffMod1Amount", "Amount", 0.5f, kNone, false},
    {139, "CutoffMod2Amount", "Amount", 0.5f, kNone, false},
    {141, "ResoModAmount", "Amount", 0.5f, kNone, false},
    {183, "PanModAmount", "Amount", 0.5f, kNone, false},
    {113, "Lfo1RateModAmount", "Amount", 0.5f, kNone, false},
    {115, "Lfo1LevelModAmount", "Amount", 1.0f, kNone, false},
    {47, "WaveEnv1TimeModAmount", "Amount", 0.5f, kNone, false},
    {49, "WaveEnv1LevelModAmount", "Amount", 0.5f, kNone, false},
    {99, "WaveEnv2TimeModAmount", "Amount", 0.5f, kNone, false},
    {101, "WaveEnv2LevelModAmount", "Amount", 0.5f, kNone, false},
    {151, "FiltEnvDelayModAmount", "Amount", 0.5f, kNone, false},
    {153, "FileEnvAttackModAmount", "Amount", 0.5f, kNone, false},
    {155, "FiltEnvDecayModAmount", "Amount", 0.5f, kNone, false},
    {157, "FiltEnvSustainModAmount", "Amount", 0.5f, kNone, false},
    {159, "FiltEnvReleaseModAmount", "Amount", 0.5f, kNone, false},
    {168, "AmpEnvAttackModAmount", "Amount", 0.5f, kNone, false},
    {170, "AmpEnvDecayModAmount", "Amount", 0.5f, kNone, false},
    {172, "AmpEnvSustainModAmount", "Amount", 0.5f, kNone, false},
    {174, "ampEnvReleaseModAmount", "Amount", 0.5f, kNone, false},

    {11, "Osc1WavetableTable", "Wavetable", 0, kNone, false},
    {12, "Osc1WavetableWave", "Wave", 0, kNone, false},
    {13, "Osc1WavetableStartsample", "Startsample", 1.0f / 127.0f, kNone, false},
    {14, "Osc1WavetableMode", "Wave Mode", 1, kSteppedSmooth, false},
    {15, "Osc1WavetableLimited", "Limit", 0, kWrapLimit, false},
    {27, "Osc1WaveEnvKeyOffPt", "KeyOffPt", 1, kWavePoints, false},
    {28, "Osc1WaveEnvLoopPt", "LoopPt", 0, kWavePoints, false},
    {29, "Osc1WaveEnvLoopMode", "LoopMode", 0, kOffOn, false},
    {62, "Osc2WavetableTable", "Wavetable", 0, kNone, false},
    {63, "Osc2WavetableWave", "Wave", 0, kNone, false},
    {64, "Osc2WavetableStartsample", "Startsample", 1.0f / 127.0f, kNone, false},
    {65, "Osc2WavetableMode", "Wave Mode", 1, kSteppedSmooth, false},
    {66, "Osc2WavetableLimited", "Limit", 0, kWrapLimit, false},
    {79, "Osc2WaveEnvKeyOffPt", "KeyOffPt", 1, kWavePoints, false},
    {80, "Osc2WaveEnvLoopPt", "LoopPt", 0, kWavePoints, false},
    {81, "Osc2WaveEnvLoopMode", "LoopMode", 0, kOffOnLower, false},
    {61, "Osc2LinkMode", "Link Mode", 0, kOffOn, false},
    {72, "Osc2WaveLinkMode", "Link Mode", 0, kOffOn, false},

    {103, "Lfo1Clocked", "Lfo1 Clocked", 0, kOffOn, false},
    {117, "Lfo2Clocked", "Lfo2 Clocked", 0, kOffOn, false},
    {104, "Lfo1Ratio", "Lfo1 Ratio", 7, kRatios, false},
    {118, "Lfo2Ratio", "Lfo2 Ratio", 7, kRatios, false},
    {105, "Lfo1Humanize", "Lfo1 Humanize", 0, kHumanize, false},
    {119, "Lfo2Humanize", "Lfo2 Humanize", 0, kHumanize, false},
    {107, "Lfo1Waveform", "Lfo1 Waveform", 1, kShapes, false},
    {121, "Lfo2Waveform", "Lfo2 Waveform", 1, kShapes, false},
    {111, "Lfo1Sync", "Lfo1 Sync", 0, kOffOn, false},
    {125, "Lfo2Sync", "Lfo2 Sync", 0, kOffOn, false},

    {21, "Osc1Vol", "Osc1 Vol", 4.0f / 7.0f, kNone, true},
    {73, "Osc2Vol", "Osc2 Vol", 4.0f / 7.0f, kNone, true},
    {127, "NoiseVolume", "Noise", 0, kNone, false},
    {130, "ASICBug", "ASIC Bug", 0, kOffOn, false},
    {180, "SoundVolume", "Volume", 0.7f, kNone, false},
    {181, "Panning", "Pan", 0.5f, kNone, false},

    {184, "Temperament", "Temperament", 0, kTemperaments, false},
    {185, "GlideType", "Glide Type", 0, kGlideTypes, false},
    {186, "GlideMode", "Glide Mode", 0, kEqualTimeDistance, false},

    {201, "MasterVolume", "Volume", 1.0f, kNone, false},
    {190, "InstPanMod", "Pan Mod", 1, kOffOnInv, false},
    {192, "InstTranspose", "Transp", 24, kTranspose, false},
    {193, "InstVeloCurve", "Velo Curve", 0, kVeloCurves, false},
    {194, "InstTemperament", "Temperament", 0, kTemperaments, false},
    {195, "InstAllocMode", "Alloc Mode", 0, kAllocModes, false},
    {197, "MultiControlW", "Control W", 20, kControllers, false},
    {198, "MultiControlX", "Control X", 21, kControllers, false},
    {199, "MultiControlY", "Control Y", 22, kControllers, false},
    {200, "MultiControlZ", "Control Z", 23, kControllers, false},
    {204, "ControlW", "Control W", 20, kControllers, false},
    {205, "ControlX", "Control X", 21, kControllers, false},
    {206, "ControlY", "Control Y", 22, kControllers, false},
    {207, "ControlZ", "Control Z", 23, kControllers, false},
    {224, "SV1Revision", "Revision", 0, kRevisions, false},
    {225, "SV1Mode", "OG Mode", 1, kOffOn, false},
    {226, "OscSolo", "Osc Solo", 0, kOscSolo, false},
};

// The 32 wave-envelope points: time and value of points 1 to 8 of both
// envelopes, alternating.
void registerWaveEnvPoints() {
    // Defaults shared by both envelopes, where entry k belongs to point k + 1. Points 1-3 have a
    // time, and only points 1 and 2 start at a non-zero level.
    const float times[8] = {0.25f, 0.25f, 0.125f, 0, 0, 0, 0, 0};
    const float levels[8] = {1.0f, 0.5f, 0, 0, 0, 0, 0, 0};
    char name[32];
    for (int env = 1; env <= 2; ++env) {
        // Each point takes two adjacent slots, time then value. Envelope 1 fills 30-45 and
        // envelope 2 fills 82-97; e.g. point 3 of envelope 2 gets time slot 82 + 4 = 86 and value
        // slot 87.
        const int base = env == 1 ? 30 : 82;
        for (int pt = 1; pt <= 8; ++pt) {
            std::snprintf(name, sizeof name, "WaveEnv%dPt%dTime", env, pt);
            // Points are continuous: no display function and no value names, the same trailing
            // argument 1 that registerOne passes, and only the default changes from point to
            // point.
            Param::infos[base + (pt - 1) * 2].init(name, "Time", times[pt - 1], nullptr, 1);
            std::snprintf(name, sizeof name, "WaveEnv%dPt%dVal", env, pt);
            Param::infos[base + (pt - 1) * 2 + 1].init(name, "Val", levels[pt - 1], nullptr, 1);
        }
    }
}

// Only Osc1Vol and Osc2Vol set decibels, so they are the only rows shown through
// squared_to_db_display_fun. The slot is initialised first, and its value names are applied after
// that.
void registerOne(const ProductParam& pp) {
    Param& p = Param::infos[pp.pid];
    p.init(pp.name, pp.displayName, pp.defaultValue, pp.decibels ? squared_to_db_display_fun : nullptr, 1);
    applyNames(p, pp.names);
}

} // namespace

// The argument is ignored, and all writes go straight to Param::infos. Because the table rows and
// the point slots cover different ids, the two steps could run in either order with the same
// result.
void Synth::InitParams(Param*) {
    for (const ProductParam& pp : kProductParams)
        registerOne(pp);
    registerWaveEnvPoints();
}

} // namespace tul
