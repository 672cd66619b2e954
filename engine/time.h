// Tempo, sample clock and beat position of a timbre.
//
// The part's block step runs update() at the start of every block of an
// active timbre and advance() at the end of every block of the part. The
// tempo follows the host while TimeSync is on and comes from TimeBpm
// otherwise; the beat position counts beats since the ensemble's
// initialisation and never jumps to the host's position.
#pragma once

#include "engine/params.h"

#include <cstdint>

namespace tul {

constexpr int kPidTimeBpm = 616;
constexpr int kPidTimeSync = 617;
constexpr int kBlockSamples = 16;

// The host's transport for one block, as the block step fills it.
struct HostPosition {
    bool playing = false;
    bool tempoValid = false;
    double tempo = 0.0;
    bool positionValid = false;
    double position = 0.0; // quarter notes
    bool positionJump = false;
};

class Time {
public:
    float tempoValue = 0.2631579f; // TimeBpm (pid 616), normalised
    float syncValue = 0.0f;        // TimeSync (pid 617)
    ParamHost::Slot* tempoSlot = nullptr;
    ParamHost::Slot* syncSlot = nullptr;
    double tempo = 120.0; // beats per minute in force
    double previousTempo = 120.0;
    double samplesPerBeat = 125000.0;
    bool synced = false;           // the tempo came from the host in the last update
    std::uint64_t sampleClock = 0; // engine samples since the ensemble's initialisation
    double beatPosition = 0.0;
    double engineRate = 250000.0;
    bool syncStart = false; // transport state for the performer; nothing sets it

    // Part of the ensemble's initialisation: binds pids 616 and 617 of the
    // timbre's endpoint to the two values, sets them to their descriptors'
    // defaults, takes the engine rate and restarts the clock at 0.
    void init(ParamHost& timbreHost);

    // Start of a block of an active timbre: chooses the tempo in force.
    void update(const HostPosition& host);

    // End of every block of the part: sample clock and beat position move on
    // by one block.
    void advance();

    // Tempo from the normalised TimeBpm value, in double precision.
    static double internalTempo(float tempoValue) { return 20.0 + 380.0 * static_cast<double>(tempoValue); }
};

} // namespace tul
