// Registration of the framework's own engine parameters.
#include "engine/params.h"

#include <cstdio>
#include <initializer_list>

namespace tul {

namespace {

// Indexes the table without a bounds check, so every pid used below must be under kNumParams
// (1503).
Param& P(int pid) { return Param::infos[pid]; }

// Names values 0, 1, 2 and so on in list order through setDiscrete, which makes the parameter
// discrete and sets numValues to the count.
void names(Param& p, std::initializer_list<const char*> list) {
    int i = 0;
    for (const char* n : list)
        p.setDiscrete(i++, n);
}

} // namespace

// Runs from Param::Init after the hash buckets are cleared, because each init adds the name to its
// bucket. The last init argument is the scope, which ParamHost uses to decide which changed flags
// to raise.
void registerFrameworkParams() {
    P(486).init("FXTotalDryWet", "FX Amount", 1.0f, pct_display_fun, 1);
    P(485).init("FXRouting", "FX Routing", 0.0f, nullptr, 1);
    names(P(485), {"5 serial", "2 + 3", "1 + 4", "1 + 2 + 2", "1 + 1 + 3", "1 > 2 + 2", "3 > 1 + 1"});

    // Scratch buffers reused across loops; init and setDiscrete copy the text, so each pass may
    // overwrite them.
    char name[32];
    char display[32];
    for (int lane = 1; lane <= 3; ++lane) {
        // Lane levels take pids 487, 489 and 491, with each pan one above (488, 490, 492); lane 3
        // gives 487 + 4 = 491.
        const int levelPid = 487 + (lane - 1) * 2;
        std::snprintf(name, sizeof name, "FXLanel%dLevel", lane);
        std::snprintf(display, sizeof display, "Lane %d Level", lane);
        P(levelPid).init(name, display, 1.0f, squared_to_db_display_fun, 1);
        std::snprintf(name, sizeof name, "FXLanel%dPan", lane);
        std::snprintf(display, sizeof display, "Lane %d Pan", lane);
        P(levelPid + 1).init(name, display, 0.5f, pan_display_fun, 1);
        P(levelPid + 1).bipolar = true;
    }
    for (int fx = 1; fx <= 5; ++fx) {
        // FX types take 493, 495 up to 501, with each bypass one above, so FX 5 ends at 502, just
        // before 503.
        const int typePid = 493 + (fx - 1) * 2;
        std::snprintf(name, sizeof name, "FX%dType", fx);
        P(typePid).init(name, "Type", 0.0f, nullptr, 1);
        names(P(typePid),
              {"Off", "Tremolo", "Phaser", "Chorus", "Flanger", "Delay", "Reverb", "EQ", "Drive", "Compressor"});
        std::snprintf(name, sizeof name, "FX%dBypass", fx);
        P(typePid + 1).init(name, "Bypass", 0.0f, nullptr, 1);
        names(P(typePid + 1), {"Active", "Bypass"});
    }
    P(503).init("FXOffDryWet", "[Off]", 0.0f, nullptr, 1);
    P(504).init("FXOffControl", "[Off]", 0.0f, nullptr, 1);
    P(482).init("LayerVolume", "Layer Volume", 1.0f, squared_to_db_display_fun, 1);
    P(483).init("LayerPan", "Pan", 0.5f, pan_display_fun, 1);
    P(483).bipolar = true;
    P(484).init("LayerGain", "Gain", 0.0f, layer_gain_display_fun, 1);
    P(615).init("AfterTouchDoPoly", "After Touch", 1.0f, nullptr, 1);
    names(P(615), {"Mono AT", "Poly AT"});
    // Shown through bpm_display_fun as 20 + 380·0.2631579, which is 120.0.
    P(616).init("TimeBpm", "Bpm", 0.2631579f, bpm_display_fun, 1);
    P(617).init("TimeSync", "Sync", 0.0f, nullptr, 5);
    names(P(617), {"Internal", "External"});
    P(1413).init("MainVolume", "Master Vol", 0.8f, squared_to_db_display_fun, 5);
    P(1414).init("MainCompression", "Compression", 0.0f, pct_display_fun, 5);
    P(1415).init("InputVolume", "Input Volume", 0.0f, input_monitor_display_fun, 1);
    P(1416).init("InputRouting", "Input Routing", 1.0f, nullptr, 1);
    names(P(1416),
          {"Off", "Main Output", "FX Layer 1", "Filter L1", "Former L1", "FX Layer 2", "Filter L2", "Former L2"});
    P(1417).init("CodecRecLevel", "Rec. Level", 0.84313726f, rec_level_display_fun, 1);
    P(1418).init("TimbreMode", "Timbre Mode", 0.0f, nullptr, 3);
    names(P(1418), {"Single", "Split", "Layered"});
    P(1419).init("LocalControllerMode", "Controller", 0.0f, nullptr, 3);
    names(P(1419), {"Both", "Layer 1", "Layer 2", "Selected"});
    // Default 4.0 selects index 4, whose name is "5" because the names run from "1" to "7".
    P(1420).init("LayerVoices", "Voices", 4.0f, nullptr, 2);
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "%d", i + 1);
        P(1420).setDiscrete(i, name);
    }
    P(1421).init("LayerSplitMinKey", "Min Key", 0.0f, nullptr, 2);
    // Split keys 0 to 60 are named with octave k / 12 + 1: 0 is "C1" and 60 is "C6".
    for (int k = 0; k <= 60; ++k) {
        std::snprintf(name, sizeof name, "%s%d", kPitchClassNames[k % 12], k / 12 + 1);
        P(1421).setDiscrete(k, name);
    }
    P(1422).init("LayerSplitMaxKey", "Max Key", 60.0f, nullptr, 2);
    for (int k = 0; k <= 60; ++k) {
        std::snprintf(name, sizeof name, "%s%d", kPitchClassNames[k % 12], k / 12 + 1);
        P(1422).setDiscrete(k, name);
    }
    P(1456).init("ChangeTimbre", "ChangeTimbre", 0.0f, nullptr, 4);
    P(1457).init("ChangeProgram", "ChangeProgram", 0.0f, nullptr, 4);
    P(1458).init("KeymapNote", "MIDI Note", 60.0f, nullptr, 4);
    // Octave n / 12 - 2: note 0 is "C-2", 60 is "C3" and 127 is "G8".
    for (int n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "%s%d", kPitchClassNames[n % 12], n / 12 - 2);
        P(1458).setDiscrete(n, name);
    }
    P(1460).init("TuningRootKey", "Root Note", 60.0f, nullptr, 4);
    for (int n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "%s%d", kPitchClassNames[n % 12], n / 12 - 2);
        P(1460).setDiscrete(n, name);
    }
    // Registered after 1460; the order of init calls does not matter because each pid comes from
    // the descriptor's position.
    P(1459).init("TuningStep", "Step", 0.0f, nullptr, 4);
    for (int i = 0; i < 128; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        P(1459).setDiscrete(i, name);
    }
}

} // namespace tul
