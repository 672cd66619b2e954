// The performer of a timbre: key map, note generators and their tracks.
#pragma once

#include "engine/params.h"

namespace tul {

// One musical scale over the 12 pitch classes. So far only the names of the
// scale types, which the keyboard-scale value texts show.
class Scale {
public:
    static constexpr int kNumTypes = 24;
    static constexpr const char* TypeNames[kNumTypes] = {
        "Chromatic",    "Whole Tone",   "Diminished",  "Maj Penta",     "Min Penta",  "Major",
        "Minor",        "Dorian",       "Phrygian",    "Lydian",        "Mixolydian", "Locrian",
        "Melo Min Asc", "Harmonic Min", "Lydian Aug",  "Lydian Dom",    "Mixolyd 6b", "Half-Dim",
        "Altered",      "Blues Minor",  "Blues Major", "Octatonic",     "Min 3 + Min 2", "4th + Min 2",
    };
};

class Performer {
public:
    Performer() { paramHost.setParamHostName("Performer::ParamHost"); }
    ParamHost paramHost;
};

} // namespace tul
