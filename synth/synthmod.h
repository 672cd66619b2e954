// The voice's modulation pool: 24 sources, 32 fixed modulation slots, and
// the control-rate generators (LFOs, envelopes, wave envelopes) whose values
// feed it. Also the engine parameter ids of the product's sound, instrument,
// multi, global and plug-in settings.
#pragma once

#include "engine/params.h"

#include "synth/envelope.h"
#include "synth/lfo.h"

#include <cstdint>

namespace tul {

class Timbre;

// Engine parameter ids (pids) of the product, named by their plug-in record
// ids; a sound record's pid equals its record index.
namespace pid {
constexpr int Osc1Octave = 0;
constexpr int Osc1Semitone = 1;
constexpr int Osc1Detune = 2;
constexpr int Osc1PBRange = 3;
constexpr int Osc1PitchMode = 4;
constexpr int Osc1Mod1Source = 5;
constexpr int Osc1Mod1Control = 6;
constexpr int Osc1Mod1Amount = 7;
constexpr int Osc1Mod2Source = 8;
constexpr int Osc1Mod2Amount = 9;
constexpr int Osc1Mod2Quantize = 10;
constexpr int Osc1Wavetable = 11;
constexpr int Osc1Wave = 12;
constexpr int Osc1Startwample = 13;
constexpr int Osc1WaveMode = 14;
constexpr int Osc1LimitWaves = 15;
constexpr int Osc1WaveMod1Source = 16;
constexpr int Osc1WaveMod1Control = 17;
constexpr int Osc1WaveMod1Amount = 18;
constexpr int Osc1WaveMod2Source = 19;
constexpr int Osc1WaveMod2Amount = 20;
constexpr int Osc1Volume = 21;
constexpr int Osc1VolModSource = 22;
constexpr int Osc1VolModAmount = 23;
constexpr int Osc1WaveKeytrkAmnt = 24;
constexpr int Osc1WaveEnvAmnt = 25;
constexpr int Osc1WaveEnvVelAmnt = 26;
constexpr int Osc1WaveEnvKeyOffPt = 27;
constexpr int Osc1WaveEnvLoopPt = 28;
constexpr int Osc1WaveEnvLoopMode = 29;
constexpr int Osc1WaveEnvPt1Time = 30;
constexpr int Osc1WaveEnvPt1Val = 31;
constexpr int Osc1WaveEnvPt2Time = 32;
constexpr int Osc1WaveEnvPt2Val = 33;
constexpr int Osc1WaveEnvPt3Time = 34;
constexpr int Osc1WaveEnvPt3Val = 35;
constexpr int Osc1WaveEnvPt4Time = 36;
constexpr int Osc1WaveEnvPt4Val = 37;
constexpr int Osc1WaveEnvPt5Time = 38;
constexpr int Osc1WaveEnvPt5Val = 39;
constexpr int Osc1WaveEnvPt6Time = 40;
constexpr int Osc1WaveEnvPt6Val = 41;
constexpr int Osc1WaveEnvPt7Time = 42;
constexpr int Osc1WaveEnvPt7Val = 43;
constexpr int Osc1WaveEnvPt8Time = 44;
constexpr int Osc1WaveEnvPt8Val = 45;
constexpr int Osc1WaveEnvTimeModSource = 46;
constexpr int Osc1WaveEnvTimeModAmount = 47;
constexpr int Osc1WaveEnvLevelModSource = 48;
constexpr int Osc1WaveEnvLevelModAmount = 49;
constexpr int Osc2Octave = 50;
constexpr int Osc2Semitone = 51;
constexpr int Osc2Detune = 52;
constexpr int Osc2PBRange = 53;
constexpr int Osc2PitchMode = 54;
constexpr int Osc2Mod1Source = 55;
constexpr int Osc2Mod1Control = 56;
constexpr int Osc2Mod1Amount = 57;
constexpr int Osc2Mod2Source = 58;
constexpr int Osc2Mod2Amount = 59;
constexpr int Osc2Mod2Quantize = 60;
constexpr int Osc2LinkMode = 61;
constexpr int Osc2Wavetable = 62;
constexpr int Osc2Wave = 63;
constexpr int Osc2Startwample = 64;
constexpr int Osc2WaveMode = 65;
constexpr int Osc2LimitWaves = 66;
constexpr int Osc2WaveMod1Source = 67;
constexpr int Osc2WaveMod1Control = 68;
constexpr int Osc2WaveMod1Amount = 69;
constexpr int Osc2WaveMod2Source = 70;
constexpr int Osc2WaveMod2Amount = 71;
constexpr int Osc2WaveLinkMode = 72;
constexpr int Osc2Volume = 73;
constexpr int Osc2VolModSource = 74;
constexpr int Osc2VolModAmount = 75;
constexpr int Osc2WaveKeytrkAmnt = 76;
constexpr int Osc2WaveEnvAmnt = 77;
constexpr int Osc2WaveEnvVelAmnt = 78;
constexpr int Osc2WaveEnvKeyOffPt = 79;
constexpr int Osc2WaveEnvLoopPt = 80;
constexpr int Osc2WaveEnvLoopMode = 81;
constexpr int Osc2WaveEnvPt1Time = 82;
constexpr int Osc2WaveEnvPt1Val = 83;
constexpr int Osc2WaveEnvPt2Time = 84;
constexpr int Osc2WaveEnvPt2Val = 85;
constexpr int Osc2WaveEnvPt3Time = 86;
constexpr int Osc2WaveEnvPt3Val = 87;
constexpr int Osc2WaveEnvPt4Time = 88;
constexpr int Osc2WaveEnvPt4Val = 89;
constexpr int Osc2WaveEnvPt5Time = 90;
constexpr int Osc2WaveEnvPt5Val = 91;
constexpr int Osc2WaveEnvPt6Time = 92;
constexpr int Osc2WaveEnvPt6Val = 93;
constexpr int Osc2WaveEnvPt7Time = 94;
constexpr int Osc2WaveEnvPt7Val = 95;
constexpr int Osc2WaveEnvPt8Time = 96;
constexpr int Osc2WaveEnvPt8Val = 97;
constexpr int Osc2WaveEnvTimeModSource = 98;
constexpr int Osc2WaveEnvTimeModAmount = 99;
constexpr int Osc2WaveEnvLevelModSource = 100;
constexpr int Osc2WaveEnvLevelModAmount = 101;
constexpr int Lfo1Speed = 102;
constexpr int Lfo1Clocked = 103;
constexpr int Lfo1Ratio = 104;
constexpr int Lfo1Humanize = 105;
constexpr int Lfo1Symmetry = 106;
constexpr int Lfo1Waveform = 107;
constexpr int Lfo1Delay = 108;
constexpr int Lfo1Attack = 109;
constexpr int Lfo1Decay = 110;
constexpr int Lfo1Sync = 111;
constexpr int Lfo1RateModSource = 112;
constexpr int Lfo1RateModAmount = 113;
constexpr int Lfo1LevelModSource = 114;
constexpr int Lfo1LevelModAmount = 115;
constexpr int Lfo2Speed = 116;
constexpr int Lfo2Clocked = 117;
constexpr int Lfo2Ratio = 118;
constexpr int Lfo2Humanize = 119;
constexpr int Lfo2Symmetry = 120;
constexpr int Lfo2Waveform = 121;
constexpr int Lfo2Delay = 122;
constexpr int Lfo2Attack = 123;
constexpr int Lfo2Decay = 124;
constexpr int Lfo2Sync = 125;
constexpr int Lfo2PhaseShift = 126;
constexpr int NoiseVolume = 127;
constexpr int NoiseVolModSource = 128;
constexpr int NoiseVolModAmount = 129;
constexpr int ASICBug = 130;
constexpr int DACFilter = 131;
constexpr int FilterFreq = 132;
constexpr int FilterReso = 133;
constexpr int FilterBypass = 134;
constexpr int CutoffMod1Source = 135;
constexpr int CutoffMod1Control = 136;
constexpr int CutoffMod1Amount = 137;
constexpr int CutoffMod2Source = 138;
constexpr int CutoffMod2Amount = 139;
constexpr int ResoModSource = 140;
constexpr int ResoModAmount = 141;
constexpr int FilterKeytrkAmnt = 142;
constexpr int FilterEnvAmnt = 143;
constexpr int FilterEnvVelAmnt = 144;
constexpr int FilterEnvDelay = 145;
constexpr int FilterEnvAttack = 146;
constexpr int FilterEnvDecay = 147;
constexpr int FilterEnvSustain = 148;
constexpr int FilterEnvRelease = 149;
constexpr int FilterEnvDelayModSource = 150;
constexpr int FilterEnvDelayModAmount = 151;
constexpr int FilterEnvAttackModSource = 152;
constexpr int FilterEnvAttackModAmount = 153;
constexpr int FilterEnvDecayModSource = 154;
constexpr int FilterEnvDecayModAmount = 155;
constexpr int FilterEnvSustainModSource = 156;
constexpr int FilterEnvSustainModAmount = 157;
constexpr int FilterEnvReleaseModSource = 158;
constexpr int FilterEnvReleaseModAmount = 159;
constexpr int AmpKeytrkAmnt = 160;
constexpr int AmpEnvAmnt = 161;
constexpr int AmpEnvVelAmnt = 162;
constexpr int AmpEnvAttack = 163;
constexpr int AmpEnvDecay = 164;
constexpr int AmpEnvSustain = 165;
constexpr int AmpEnvRelease = 166;
constexpr int AmpEnvAttackModSource = 167;
constexpr int AmpEnvAttackModAmount = 168;
constexpr int AmpEnvDecayModSource = 169;
constexpr int AmpEnvDecayModAmount = 170;
constexpr int AmpEnvSustainModSource = 171;
constexpr int AmpEnvSustainModAmount = 172;
constexpr int AmpEnvReleaseModSource = 173;
constexpr int AmpEnvReleaseModAmount = 174;
constexpr int VolumeMod1Source = 175;
constexpr int VolumeMod1Control = 176;
constexpr int VolumeMod1Amount = 177;
constexpr int VolumeMod2Source = 178;
constexpr int VolumeMod2Amount = 179;
constexpr int SoundVolume = 180;
constexpr int Panning = 181;
constexpr int PanModSource = 182;
constexpr int PanModAmount = 183;
constexpr int Temperament = 184;
constexpr int GlideType = 185;
constexpr int GlideMode = 186;
constexpr int GlideRate = 187;
constexpr int InstVolume = 188;
constexpr int InstPan = 189;
constexpr int InstPanMod = 190;
constexpr int InstDetune = 191;
constexpr int InstTranspose = 192;
constexpr int InstVeloCurve = 193;
constexpr int InstTemperament = 194;
constexpr int InstVoiceAllocMode = 195;
constexpr int MultiVolume = 196;
constexpr int MultiControlW = 197;
constexpr int MultiControlX = 198;
constexpr int MultiControlY = 199;
constexpr int MultiControlZ = 200;
constexpr int MasterVolume = 201;
constexpr int StereoWdith = 202;
constexpr int MasterTune = 203;
constexpr int ControlW = 204;
constexpr int ControlX = 205;
constexpr int ControlY = 206;
constexpr int ControlZ = 207;
constexpr int CutoffCalib1 = 208;
constexpr int CutoffCalib2 = 209;
constexpr int CutoffCalib3 = 210;
constexpr int CutoffCalib4 = 211;
constexpr int CutoffCalib5 = 212;
constexpr int CutoffCalib6 = 213;
constexpr int CutoffCalib7 = 214;
constexpr int CutoffCalib8 = 215;
constexpr int ResoCalib1 = 216;
constexpr int ResoCalib2 = 217;
constexpr int ResoCalib3 = 218;
constexpr int ResoCalib4 = 219;
constexpr int ResoCalib5 = 220;
constexpr int ResoCalib6 = 221;
constexpr int ResoCalib7 = 222;
constexpr int ResoCalib8 = 223;
constexpr int SV1Revision = 224;
constexpr int SV1OriginalMode = 225;
constexpr int SoloOsc = 226;
} // namespace pid

// Integer setting of a parameter value (see tul::intSetting).
inline int paramInt(float value) { return intSetting(value); }

// Limits to 0..1; not-a-number gives 0.
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

class SynthMod {
public:
    // Names of the 24 modulation sources, as the source parameters show them.
    static const char* const ModifierNames[24];
};

enum ModSource {
    kSrcLfo1 = 0,
    kSrcLfo2 = 1,
    kSrcVolEnv = 2,
    kSrcFilterEnv = 3,
    kSrcWaveEnv = 4,
    kSrcLfo1Env = 5,
    kSrcKeyTrack = 6,
    kSrcVelocity = 7,
    kSrcReleaseVelocity = 8,
    kSrcChannelPressure = 9,
    kSrcPolyAftertouch = 10,
    kSrcPitchBend = 11,
    kSrcModWheel = 12,
    kSrcSustainPedal = 13,
    kSrcVolumeControl = 14,
    kSrcPanningControl = 15,
    kSrcBreathControl = 16,
    kSrcControllerW = 17,
    kSrcControllerX = 18,
    kSrcControllerY = 19,
    kSrcControllerZ = 20,
    kSrcMaximum = 21,
    kSrcMinimum = 22,
    kSrcMidiClockRate = 23,
};

// Slots, by what they modulate.
enum ModSlot {
    kSlotOsc1Pitch1 = 0,
    kSlotOsc1Pitch2 = 1, // quantized
    kSlotOsc2Pitch1 = 2,
    kSlotOsc2Pitch2 = 3, // quantized
    kSlotWave1Mod1 = 4,
    kSlotWave1Mod2 = 5,
    kSlotWave2Mod1 = 6,
    kSlotWave2Mod2 = 7,
    kSlotVolume1 = 8, // bipolar amount, no curve
    kSlotVolume2 = 9, // bipolar amount, no curve
    kSlotCutoff1 = 10,
    kSlotCutoff2 = 11,
    kSlotResonance = 12,
    kSlotAmpAttack = 13,
    kSlotAmpDecay = 14,
    kSlotAmpSustain = 15,
    kSlotAmpRelease = 16,
    kSlotFilterDelay = 17,
    kSlotFilterAttack = 18,
    kSlotFilterDecay = 19,
    kSlotFilterSustain = 20,
    kSlotFilterRelease = 21,
    kSlotWaveEnv1Time = 22,
    kSlotWaveEnv1Level = 23,
    kSlotWaveEnv2Time = 24,
    kSlotWaveEnv2Level = 25,
    kSlotLfo1Rate = 26,
    kSlotLfo1Level = 27, // amount not applied
    kSlotPan = 28,
    kSlotOsc1Volume = 29,
    kSlotOsc2Volume = 30,
    kSlotNoiseVolume = 31,
};

class SynthModPool {
public:
    static constexpr int kNumSources = 24;
    static constexpr int kNumSlots = 32;

    struct Slot {
        int sourcePid;  // -1 none
        int controlPid; // -1 none
        int amountPid;  // -1 none
        float value;
    };

    float sources[kNumSources];
    Slot slots[kNumSlots];
    Timbre* timbre = nullptr; // where the parameters are read
    int voiceIndex = 0;       // 0 to 7: offset into the timbre's random table

    dsp::SV1Lfo lfo1;
    dsp::SV1Lfo lfo2;
    std::uint8_t lastTick = 0; // the timbre's tick counter at the previous control update

    dsp::SV1Env lfo1Env;
    dsp::SV1Env lfo2Env;
    std::uint64_t lastSampleCount = 0; // the timbre's sample counter at the previous control update
    float ampAttackCopy = 0.0f;        // attack values after modulation, for the voice's early step
    float filterAttackCopy = 0.0f;

    dsp::SV1Env ampEnv;
    dsp::SV1Env filterEnv;
    dsp::SV1WaveEnv waveEnv1;
    dsp::SV1WaveEnv waveEnv2;

    SynthModPool();

    // Recomputes the 32 slot values from the sources and the timbre's
    // parameters (twice per control update of the voice).
    void updateTargets();

    // Note start: restarts the LFOs and sets up and restarts the envelopes
    // and wave envelopes from the unmodulated parameters.
    void startGenerators();

    // Control update: sets up and steps LFO 1 envelope, LFO 1, LFO 2
    // envelope, LFO 2, wave envelopes 1 and 2, filter and amplifier
    // envelopes, in this order, and writes sources 5, 0, 1, 4, 3, 2.
    // samples: engine samples since the voice's previous control update.
    void updateGenerators(std::uint64_t samples);

    // Note release: the filter and amplifier envelopes enter their release,
    // the wave envelopes continue after their key-off points. The LFO
    // envelopes are not released.
    void releaseGenerators();

private:
    float param(int pid) const;
    void setupEnvelopes();
    void setupWaveEnv(dsp::SV1WaveEnv& env, int firstPid, bool modulated);
};

} // namespace tul
