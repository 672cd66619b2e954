// The plug-in parameter table: every value the user, the host and the
// hardware instrument can set, one record each, and the conversions of a
// record's value to its text and to and from the instrument's bytes.
//
// The record index is the key the whole plug-in uses; the record id is the
// key stored in host projects and preset files, so ids never change, not even
// where they are misspelt.
//
// Value of a record: the host parameter's normalised value v for a continuous
// record (numValues 0), v x (numValues - 1) for a discrete one, unrounded.
// The index of a discrete value is the integer part of value + 0.0001.
#pragma once

#include <cstddef>

class DSPParams {
public:
    // A record's own value names (most records have none and show the texts
    // of their engine parameter instead).
    struct ValueNames {
        const char* const* names = nullptr;
        int count = 0;

        constexpr int size() const { return count; }
        constexpr const char* operator[](int i) const { return names[i]; }
        constexpr const char* const* begin() const { return names; }
        constexpr const char* const* end() const { return names + count; }
    };

    // How a typed text becomes a record value in the editor's value boxes:
    // the number as typed, or one of the typed rules of a few records.
    enum class Entry : unsigned char {
        Number,    // the number itself
        Steps127,  // 0 to 127 in steps of 1/128
        Octave,    // -2 to 2
        Detune,    // -64 to 63 in steps of 1/128
        Wave,      // 0 to 63 in steps of 1/64, truncated
        OscVolume, // 0 to 7 in steps of 1/8
        LfoRate,   // 1 to 127 in steps of 1/128; 0 and below give 1
    };

    // Every record by name, numbered as the table is ordered. The table's
    // rows carry these names and the table's definition checks each row's
    // name against its index, so a renumbering fails to build.
    enum Record : int {
        // Sound (one set per part 0 to 8)
        kOsc1Octave = 0,
        kOsc1Semitone = 1,
        kOsc1Detune = 2,
        kOsc1PBRange = 3,
        kOsc1PitchMode = 4,
        kOsc1Mod1Source = 5,
        kOsc1Mod1Control = 6,
        kOsc1Mod1Amount = 7,
        kOsc1Mod2Source = 8,
        kOsc1Mod2Amount = 9,
        kOsc1Mod2Quantize = 10,
        kOsc1Wavetable = 11,
        kOsc1Wave = 12,
        kOsc1Start = 13,
        kOsc1WaveMode = 14,
        kOsc1LimitWaves = 15,
        kOsc1WaveMod1Source = 16,
        kOsc1WaveMod1Control = 17,
        kOsc1WaveMod1Amount = 18,
        kOsc1WaveMod2Source = 19,
        kOsc1WaveMod2Amount = 20,
        kOsc1Volume = 21,
        kOsc1VolModSource = 22,
        kOsc1VolModAmount = 23,
        kOsc1WaveKeytrkAmnt = 24,
        kOsc1WaveEnvAmnt = 25,
        kOsc1WaveEnvVelAmnt = 26,
        kOsc1WaveEnvKeyOffPt = 27,
        kOsc1WaveEnvLoopPt = 28,
        kOsc1WaveEnvLoopMode = 29,
        kOsc1WaveEnvPt1Time = 30,
        kOsc1WaveEnvPt1Val = 31,
        kOsc1WaveEnvPt2Time = 32,
        kOsc1WaveEnvPt2Val = 33,
        kOsc1WaveEnvPt3Time = 34,
        kOsc1WaveEnvPt3Val = 35,
        kOsc1WaveEnvPt4Time = 36,
        kOsc1WaveEnvPt4Val = 37,
        kOsc1WaveEnvPt5Time = 38,
        kOsc1WaveEnvPt5Val = 39,
        kOsc1WaveEnvPt6Time = 40,
        kOsc1WaveEnvPt6Val = 41,
        kOsc1WaveEnvPt7Time = 42,
        kOsc1WaveEnvPt7Val = 43,
        kOsc1WaveEnvPt8Time = 44,
        kOsc1WaveEnvPt8Val = 45,
        kOsc1WaveEnvTimeModSource = 46,
        kOsc1WaveEnvTimeModAmount = 47,
        kOsc1WaveEnvLevelModSource = 48,
        kOsc1WaveEnvLevelModAmount = 49,
        kOsc2Octave = 50,
        kOsc2Semitone = 51,
        kOsc2Detune = 52,
        kOsc2PBRange = 53,
        kOsc2PitchMode = 54,
        kOsc2Mod1Source = 55,
        kOsc2Mod1Control = 56,
        kOsc2Mod1Amount = 57,
        kOsc2Mod2Source = 58,
        kOsc2Mod2Amount = 59,
        kOsc2Mod2Quantize = 60,
        kOsc2LinkMode = 61,
        kOsc2Wavetable = 62,
        kOsc2Wave = 63,
        kOsc2Start = 64,
        kOsc2WaveMode = 65,
        kOsc2LimitWaves = 66,
        kOsc2WaveMod1Source = 67,
        kOsc2WaveMod1Control = 68,
        kOsc2WaveMod1Amount = 69,
        kOsc2WaveMod2Source = 70,
        kOsc2WaveMod2Amount = 71,
        kOsc2WaveLinkMode = 72,
        kOsc2Volume = 73,
        kOsc2VolModSource = 74,
        kOsc2VolModAmount = 75,
        kOsc2WaveKeytrkAmnt = 76,
        kOsc2WaveEnvAmnt = 77,
        kOsc2WaveEnvVelAmnt = 78,
        kOsc2WaveEnvKeyOffPt = 79,
        kOsc2WaveEnvLoopPt = 80,
        kOsc2WaveEnvLoopMode = 81,
        kOsc2WaveEnvPt1Time = 82,
        kOsc2WaveEnvPt1Val = 83,
        kOsc2WaveEnvPt2Time = 84,
        kOsc2WaveEnvPt2Val = 85,
        kOsc2WaveEnvPt3Time = 86,
        kOsc2WaveEnvPt3Val = 87,
        kOsc2WaveEnvPt4Time = 88,
        kOsc2WaveEnvPt4Val = 89,
        kOsc2WaveEnvPt5Time = 90,
        kOsc2WaveEnvPt5Val = 91,
        kOsc2WaveEnvPt6Time = 92,
        kOsc2WaveEnvPt6Val = 93,
        kOsc2WaveEnvPt7Time = 94,
        kOsc2WaveEnvPt7Val = 95,
        kOsc2WaveEnvPt8Time = 96,
        kOsc2WaveEnvPt8Val = 97,
        kOsc2WaveEnvTimeModSource = 98,
        kOsc2WaveEnvTimeModAmount = 99,
        kOsc2WaveEnvLevelModSource = 100,
        kOsc2WaveEnvLevelModAmount = 101,
        kLfo1Speed = 102,
        kLfo1Clocked = 103,
        kLfo1Ratio = 104,
        kLfo1Humanize = 105,
        kLfo1Symmetry = 106,
        kLfo1Waveform = 107,
        kLfo1Delay = 108,
        kLfo1Attack = 109,
        kLfo1Decay = 110,
        kLfo1Sync = 111,
        kLfo1RateModSource = 112,
        kLfo1RateModAmount = 113,
        kLfo1LevelModSource = 114,
        kLfo1LevelModAmount = 115,
        kLfo2Speed = 116,
        kLfo2Clocked = 117,
        kLfo2Ratio = 118,
        kLfo2Humanize = 119,
        kLfo2Symmetry = 120,
        kLfo2Waveform = 121,
        kLfo2Delay = 122,
        kLfo2Attack = 123,
        kLfo2Decay = 124,
        kLfo2Sync = 125,
        kLfo2PhaseShift = 126,
        kNoiseVolume = 127,
        kNoiseVolModSource = 128,
        kNoiseVolModAmount = 129,
        kASICBug = 130,
        kDACFilter = 131,
        kFilterFreq = 132,
        kFilterReso = 133,
        kFilterBypass = 134,
        kCutoffMod1Source = 135,
        kCutoffMod1Control = 136,
        kCutoffMod1Amount = 137,
        kCutoffMod2Source = 138,
        kCutoffMod2Amount = 139,
        kResoModSource = 140,
        kResoModAmount = 141,
        kFilterKeytrkAmnt = 142,
        kFilterEnvAmnt = 143,
        kFilterEnvVelAmnt = 144,
        kFilterEnvDelay = 145,
        kFilterEnvAttack = 146,
        kFilterEnvDecay = 147,
        kFilterEnvSustain = 148,
        kFilterEnvRelease = 149,
        kFilterEnvDelayModSource = 150,
        kFilterEnvDelayModAmount = 151,
        kFilterEnvAttackModSource = 152,
        kFilterEnvAttackModAmount = 153,
        kFilterEnvDecayModSource = 154,
        kFilterEnvDecayModAmount = 155,
        kFilterEnvSustainModSource = 156,
        kFilterEnvSustainModAmount = 157,
        kFilterEnvReleaseModSource = 158,
        kFilterEnvReleaseModAmount = 159,
        kAmpKeytrkAmnt = 160,
        kAmpEnvAmnt = 161,
        kAmpEnvVelAmnt = 162,
        kAmpEnvAttack = 163,
        kAmpEnvDecay = 164,
        kAmpEnvSustain = 165,
        kAmpEnvRelease = 166,
        kAmpEnvAttackModSource = 167,
        kAmpEnvAttackModAmount = 168,
        kAmpEnvDecayModSource = 169,
        kAmpEnvDecayModAmount = 170,
        kAmpEnvSustainModSource = 171,
        kAmpEnvSustainModAmount = 172,
        kAmpEnvReleaseModSource = 173,
        kAmpEnvReleaseModAmount = 174,
        kVolumeMod1Source = 175,
        kVolumeMod1Control = 176,
        kVolumeMod1Amount = 177,
        kVolumeMod2Source = 178,
        kVolumeMod2Amount = 179,
        kSoundVolume = 180,
        kPanning = 181,
        kPanModSource = 182,
        kPanModAmount = 183,
        kTemperament = 184,
        kGlideType = 185,
        kGlideMode = 186,
        kGlideRate = 187,
        // Instrument settings (parts 1 to 8 only)
        kInstEnable = 188, // off, on, solo
        kInstVolume = 189,
        kInstPan = 190,
        kInstPanMod = 191,
        kInstDetune = 192,
        kInstTranspose = 193,
        kInstKeyLimitLow = 194,
        kInstKeyLimitHigh = 195,
        kInstVeloLimitLow = 196,
        kInstVeloLimitHigh = 197,
        kInstVeloCurve = 198,
        kInstTemperament = 199,
        kInstProgChangeEnable = 200,
        kInstPitchWheelEnable = 201,
        kInstModWheelEnable = 202,
        kInstChanPressEnable = 203,
        kInstAfterTouchEnable = 204,
        kInstVolControlEnable = 205,
        kInstPanControlEnable = 206,
        kInstSusPedEnable = 207,
        kInstVoiceAllocMode = 208,
        // Multi settings
        kMultiMode = 209, // "Single", "Multi"
        kMultiVolume = 210,
        kMultiControlW = 211,
        kMultiControlX = 212,
        kMultiControlY = 213,
        kMultiControlZ = 214,
        kMultiInstCount = 215, // 1 to 8 instruments in play
        // Global settings
        kMasterVolume = 216,
        kStereoWidth = 217,
        kMasterTune = 218,
        kControlW = 219,
        kControlX = 220,
        kControlY = 221,
        kControlZ = 222,
        kCutoffCalib1 = 223,
        kCutoffCalib2 = 224,
        kCutoffCalib3 = 225,
        kCutoffCalib4 = 226,
        kCutoffCalib5 = 227,
        kCutoffCalib6 = 228,
        kCutoffCalib7 = 229,
        kCutoffCalib8 = 230,
        kResoCalib1 = 231,
        kResoCalib2 = 232,
        kResoCalib3 = 233,
        kResoCalib4 = 234,
        kResoCalib5 = 235,
        kResoCalib6 = 236,
        kResoCalib7 = 237,
        kResoCalib8 = 238,
        kSV1Revision = 239,
        kSV1OriginalMode = 240,
        // The plug-in's own settings
        kSoloOsc = 241,
        kSelectedInstrument = 242,
        kSendLiveParamsToHW = 243, // off, on
        kForwardMidiToHW = 244,    // off, on
        kKeyboardHorizMode = 245,
        kKeyboardVertMode = 246,
        kKeyboardScale = 247,
        kKeyboardRoot = 248,
        kKeyboardSize = 249,
        kKeyboardOffset = 250,
        kMutate1 = 251,
        kMutate2 = 252,
        kMutate3 = 253,
        kMutate4 = 254,
        kMutate5 = 255,
        kMutate6 = 256,
        kDev1 = 257,
        kDev2 = 258,
        kDev3 = 259,
    };

    struct Info {
        Record record;      // the row's own index
        const char* id;     // host parameter and storage key
        const char* name;   // label of the record's control
        float defaultValue; // step index (discrete) or normalised value
        int pid;            // engine parameter, -1 for none
        int numValues;      // 0 for a continuous record
        bool bipolar;       // the control is drawn around a centre
        int hwNumber;       // byte of the program or multi image, -1 for none
        ValueNames valueNames;
        float initValue; // value of the init sound instead of the default, -1 for none
        Entry entry = Entry::Number;
    };

    static constexpr int kNumInfos = kDev3 + 1;
    // Groups: records [kFirstSound, kFirstInstrument) form one sound, then the
    // instrument settings (parts 1 to 8 only), multi, global and plug-in
    // settings up to kNumInfos.
    static constexpr int kFirstSound = kOsc1Octave;
    static constexpr int kFirstInstrument = kInstEnable;
    static constexpr int kFirstMulti = kMultiMode;
    static constexpr int kFirstGlobal = kMasterVolume;
    static constexpr int kFirstPlugin = kSoloOsc;
    // Instrument n (1 to 8) keeps its byte at hwNumber + kInstrumentStride x (n - 1).
    static constexpr int kInstrumentStride = 25;

    static const Info Infos[kNumInfos];

    // Size of the text buffer PrintParam writes. Callers keep a
    // char[kTextSize] (the signature takes a plain pointer, as every caller's
    // buffer is a fixed local array of this size).
    static constexpr int kTextSize = 32;

    // Writes the text of a value of record index into buf (kTextSize bytes;
    // byte 31 is always zero). An index outside the table gives an empty
    // text. Registers the engine parameter table on first use. Keeps no
    // state: any thread may call it.
    static void PrintParam(int index, float value, char* buf);

    // Hardware message kind of a record value: 1 program parameter, 2 global
    // parameter (number and byte set), 0 none (number and byte untouched).
    static unsigned char CanSendToHW(int index, float value, unsigned short& number, unsigned char& byte);

    // The record value that byte b of a hardware program or multi image
    // stands for. A discrete record's value always lies within its range.
    static float ConvertFromHW(int index, unsigned char b);

    // Whether the host may automate the record.
    static bool CanAutomate(int index);
};
