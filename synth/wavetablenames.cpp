#include "synth/synthdata.h"

namespace dsp {

// clang-format off
const char* const SV1WavetableNames[kSelectableTables + 12] = {
    "Resonant", "Resont 2", "Mallet  ", "SqrSweep", "Bellish ", "PulSweep", "SawSweep", "MelloSaw",
    "Feedback", "Add Harm", "Reso 3HP", "Wind Syn", "HighHarm", "Clipper ", "OrganSyn", "SqareSaw",
    "Formant1", "Polated ", "Transit ", "Electr.P", "Robotic ", "Strong H", "PercOrgn", "ClipSwep",
    "ResoHrms", "2 Echoes", "Formant2", "FmntVocl", "SV Sync ", "MicroPWM", "Glassy  ", "SquareHP",
    "User   1", "User   2", "User   3", "User   4", "User   5", "User   6", "User   7", "User   8",
    "User   9", "User  10", "User  11", "User  12", "User  13", "User  14", "User  15", "User  16",
    "User  17", "User  18", "User  19", "User  20", "User  21", "User  22", "User  23", "User  24",
    "SawSync1", "SawSync2", "SawSync3", "PulSync1", "PulSync2", "PulSync3", "SinSync1", "SinSync2",
    "SinSync3", "PWMPulse", "PWM Saw ", "FuzzWave", "Distortd", "HeavyFuz", "FuzzSync", "Pluck #1",
    "Pluck #2", "Pluck #3", "from1to5", "19 / 20 ", "Drift #1", "Drift #2", "Drift #3", "Drift #4",
    "MaleVoic", "LowPiano", "ResoSwep", "XmasBell", "FM Piano", "FatOrgan", "Vibes   ", "Chorus 2",
    // note names of the octave
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};
// clang-format on

} // namespace dsp
