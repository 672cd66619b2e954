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

    struct Info {
        const char* id;     // host parameter and storage key
        const char* name;   // label of the record's control
        float defaultValue; // step index (discrete) or normalised value
        int pid;            // engine parameter, -1 for none
        int numValues;      // 0 for a continuous record
        bool bipolar;       // the control is drawn around a centre
        int hwNumber;       // byte of the program or multi image, -1 for none
        ValueNames valueNames;
        float initValue;    // value of the init sound instead of the default, -1 for none
    };

    static constexpr int kNumInfos = 260;
    // Groups: records [kFirstSound, kFirstInstrument) form one sound, then the
    // instrument settings (parts 1 to 8 only), multi, global and plug-in
    // settings up to kNumInfos.
    static constexpr int kFirstSound = 0;
    static constexpr int kFirstInstrument = 188;
    static constexpr int kFirstMulti = 209;
    static constexpr int kFirstGlobal = 216;
    static constexpr int kFirstPlugin = 241;
    // Instrument n (1 to 8) keeps its byte at hwNumber + kInstrumentStride x (n - 1).
    static constexpr int kInstrumentStride = 25;

    // Records the plug-in's own code acts on.
    static constexpr int kInstEnable = kFirstInstrument; // off, on, solo
    static constexpr int kMultiMode = kFirstMulti;       // "Single", "Multi"
    static constexpr int kMultiInstCount = 215;          // 1 to 8 instruments in play
    static constexpr int kSoloOsc = kFirstPlugin;
    static constexpr int kSendLiveParamsToHW = 243;      // off, on
    static constexpr int kForwardMidiToHW = 244;         // off, on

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
