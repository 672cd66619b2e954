// The product half of a part's timbre: what the eight voices share. The
// update rotation decides which voice recomputes its controls and when, with
// a random jitter modelled on the instrument's processor; a table of random
// bytes serves the LFOs and temperaments; a tick counter clocks the LFOs.
#pragma once

#include <atomic>
#include <cstdint>

namespace tul {

class Timbre;

class SynthTimbre {
public:
    Timbre* timbre = nullptr;
    std::uint8_t multi = 0; // 1 for the instrument parts 1 to 8
    int partNumber = 0;     // 0 to 8; offsets the voices' filter calibration slots

    // Chord state of the voices' note-start analysis; no sound path reads it.
    std::uint16_t chordCorrections[12] = {};
    std::int8_t chordDrift = 0;
    std::uint16_t chordMask = 0;

    int lastOnsetVoice = -1; // voice that started the latest note, for glides
    std::uint8_t randomTable[256] = {};
    std::uint8_t randomIndex = 0;
    float lfoClockTimer = 0.0f; // seconds
    float jitterTimer = 0.0f;   // seconds
    float jitterPeriod = 0.0f;  // seconds
    int updateIndex = -1;       // sample 0 to 15 of this block at which the selected voice updates; -1 none
    int selectedVoice = -1;
    int usedMask = 0;       // voices updated in this round (8 bits)
    int voiceEventMask = 0; // voices waiting for an early update (8 bits)
    std::uint8_t tickCounter = 0;
    // The part's shared LFO outputs, published for the voices and the editor.
    std::atomic<std::int16_t> sharedLfo1{0};
    std::atomic<std::int16_t> sharedLfo2{0};

    // Process-wide generators shared by all parts of all instances, seeded
    // 1846 at program start. Advanced atomically: instances may render on
    // different threads.
    static std::atomic<std::uint32_t> randMemGen;
    static std::atomic<std::uint32_t> jitterRNG;

    // One step x = x x 1103515345 + 12957 of a generator; returns the new value.
    static std::uint32_t step(std::atomic<std::uint32_t>& generator);

    // Ensemble initialisation: refills the random table, draws the first
    // jitter period and binds the timbre.
    void reset(Timbre* t);

    // Fills the 256 random bytes with the low bytes of successive randMemGen steps.
    void fillRandomTable();

    // Draws the next jitter period and selects the next voice to update.
    void updateJitter();

    // The byte the LFOs take as humanize input (index 255 reads entry 0).
    std::uint8_t humanizeByte() const { return randomTable[randomIndex == 255 ? 0 : randomIndex]; }
    // Each voice's own random byte.
    std::uint8_t voiceRandomByte(int voiceIndex) const {
        return randomTable[(static_cast<unsigned>(randomIndex) + static_cast<unsigned>(voiceIndex & 7)) % 255u];
    }
};

} // namespace tul
